// The app list shown a page at a time: one page object per page, the others hidden. The buttons,
// the wheel and drags turn the pages.
#pragma once
#include <vector>

#include "app/component.h"
#include "app/scroll.h"

namespace lumi {

class AppListPages : public Component, public Scrollable {
  LUMI_COMPONENT(AppListPages)
 public:
  std::vector<GameObject*> Pages;
  Label* PageText = nullptr;  // "1 / 3"

  void Describe(Describer& d) override;
  void OnEnable() override;  // every opening starts on the first page
  // The wheel and drags over the list turn its pages, as its buttons do.
  void ScrollAreas(std::vector<ScrollArea>& out) override;

  void PrevPageButton();
  void NextPageButton();
  int Page() const { return page_; }

 private:
  void Show(int page);
  int page_ = 0;
};

}  // namespace lumi
