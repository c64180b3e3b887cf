/*
 * Shows one page object at a time and turns the pages in a circle. Buttons, wheel and drags all
 * end in Show, which sets page_, switches the page objects and writes the counter. Enabling the
 * component calls Show(0), which puts the objects in step with page_.
 */
#include "shell/AppListPages.h"

#include <string>

#include "app/engine.h"
#include "audio/SoundManager.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(AppListPages)

namespace {
constexpr float kPageDrag = 200;  // canvas units of a drag that turn a page
}  // namespace

void AppListPages::Describe(Describer& d) {
  d.Field("Pages", &Pages);
  d.Field("PageText", &PageText);
  d.Op("PrevPageButton", [this] { PrevPageButton(); });
  d.Op("NextPageButton", [this] { NextPageButton(); });
}

void AppListPages::OnEnable() { Show(0); }

void AppListPages::Show(int page) {
  const int n = static_cast<int>(Pages.size());
  if (n == 0) return;
  // C++ remainders keep the sign, so n is added before the second one: with 3 pages, -1 becomes 2
  // and 3 becomes 0.
  page_ = ((page % n) + n) % n;
  for (int i = 0; i < n; ++i)
    if (Pages[static_cast<std::size_t>(i)]) Pages[static_cast<std::size_t>(i)]->SetActive(i == page_);
  if (PageText) PageText->text = std::to_string(page_ + 1) + " / " + std::to_string(n);
}

void AppListPages::ScrollAreas(std::vector<ScrollArea>& out) {
  // A single page has nothing to turn to, so it offers no scroll area.
  if (Pages.size() < 2 || !Pages[static_cast<std::size_t>(page_)]) return;
  out.push_back({SizedAncestor(Pages[static_cast<std::size_t>(page_)]), kPageDrag, 1, [this](int steps) {
                   SoundManager::Play(*this, &SoundManager::Button, 1);
                   Show(page_ + steps);
                   return true;
                 }});
}

// The pages go round: after the last comes the first.
void AppListPages::PrevPageButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Show(page_ - 1);
}

void AppListPages::NextPageButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Show(page_ + 1);
}

}  // namespace lumi
