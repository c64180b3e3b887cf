/*
 * Reads the two name lists from the packaged JSON file and shows each through a window of Lines
 * lines. IdealList puts the joined text into its labels once at start. IdealListScroll compares
 * its source labels with the text it last split, at every update and before each move, so it does
 * not depend on which component starts first. Each Column holds the lines and the first visible
 * index, from which Show writes the view and page texts.
 */
#include "shell/IdealList.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/engine.h"
#include "audio/SoundManager.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(IdealList)
LUMI_REGISTER_COMPONENT(IdealListScroll)

namespace {

constexpr const char* kPeopleFile = "text/people.json";

// One list of the people file joined by line feeds. A file that is not the people file as
// packaged (not JSON, a key it does not have, a list that is not of non-empty names) gives
// nothing and a log line naming the file and what is wrong.
std::string Joined(const char* list) {
  Engine* engine = Engine::Current();
  if (!engine) return {};
  auto file = engine->resources().FindContent(kPeopleFile);
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) {
    Debug::Log(std::string("후보 목록 파일이 없습니다: ") + kPeopleFile);
    return {};
  }
  auto fail = [&](const std::string& why) {
    Debug::Log("후보 목록을 읽을 수 없습니다 (" + file.string() + "): " + why);
    return std::string();
  };
  // With exceptions off, broken JSON gives a discarded value, which is not an object, so the next
  // check catches it too.
  auto doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return fail("JSON 객체가 아닙니다");
  // The portraits' descriptions ("people") are read when the game is built.
  for (auto& [key, value] : doc.items())
    if (key != "ManNameText" && key != "WomanNameText" && key != "people") return fail("모르는 항목 " + key);
  if (!doc.contains(list) || !doc[list].is_array()) return fail(std::string(list) + " 목록이 없습니다");
  std::string out;
  for (const auto& name : doc[list]) {
    if (!name.is_string() || name.get_ref<const std::string&>().empty())
      return fail(std::string(list) + "에 이름이 아닌 항목이 있습니다");
    if (!out.empty()) out += '\n';
    out += name.get<std::string>();
  }
  return out;
}

std::vector<std::string> SplitLines(const std::string& s) {
  std::vector<std::string> out;
  // Empty text gives no lines rather than one empty line, which lets Show blank the page label.
  if (s.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = s.find('\n', start);
    out.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

}  // namespace

std::string IdealList::ManNames() { return Joined("ManNameText"); }
std::string IdealList::WomanNames() { return Joined("WomanNameText"); }

void IdealList::Describe(Describer& d) {
  d.Field("ManNameText", &ManNameText);
  d.Field("WomanNameText", &WomanNameText);
}

void IdealList::Start() {
  if (ManNameText) ManNameText->text = ManNames();
  if (WomanNameText) WomanNameText->text = WomanNames();
}

void IdealListScroll::Describe(Describer& d) {
  d.Field("ManSource", &ManSource);
  d.Field("WomanSource", &WomanSource);
  d.Field("ManView", &ManView);
  d.Field("WomanView", &WomanView);
  d.Field("ManPage", &ManPage);
  d.Field("WomanPage", &WomanPage);
  d.Field("Lines", &Lines);
  d.Op("ManUp", [this] { ManUp(); });
  d.Op("ManDown", [this] { ManDown(); });
  d.Op("WomanUp", [this] { WomanUp(); });
  d.Op("WomanDown", [this] { WomanDown(); });
}

void IdealListScroll::Update() {
  // The first update forces both columns: an empty source equals the initial seen text, so Show
  // would otherwise not run and the labels would keep their old text.
  Refresh(man_, !shown_);
  Refresh(woman_, !shown_);
  shown_ = true;
}

void IdealListScroll::Refresh(Column& c, bool force) {
  Label* source = *c.source;
  // Without a source label the old text stands in for the new, so nothing counts as changed.
  const std::string& now = source ? source->text : c.seen;
  if (!force && now == c.seen) return;
  c.seen = now;
  c.lines = SplitLines(c.seen);
  c.first = 0;
  Show(c);
}

void IdealListScroll::Move(Column& c, int pages) {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Refresh(c, false);
  const std::size_t step = static_cast<std::size_t>(std::max(Lines, 1));
  // The last start that still fills the window: 30 lines with 14 shown give 16, so paging down
  // goes 0, 14, 16 and back up 2, 0. The comparisons guard the unsigned subtractions, which would
  // wrap below zero.
  const std::size_t last = c.lines.size() > step ? c.lines.size() - step : 0;
  if (pages < 0)
    c.first = c.first > step ? c.first - step : 0;
  else
    c.first = std::min(c.first + step, last);
  Show(c);
}

void IdealListScroll::ScrollAreas(std::vector<ScrollArea>& out) {
  for (Column* c : {&man_, &woman_}) {
    Label* view = *c->view;
    if (!view || !view->gameObject) continue;
    // One line's height of drag moves one line; the 0.5 floor keeps that distance from vanishing
    // with the spacing.
    float line = static_cast<float>(view->fontSize) * std::max(view->lineSpacing, 0.5f);
    // The whole column scrolls: the view, its heading and its buttons.
    const GameObject* column = view->gameObject->parent() ? SizedAncestor(view->gameObject->parent()) : nullptr;
    // The lambda keeps a pointer to a member column, so it must not outlive this component.
    out.push_back({column ? column : view->gameObject, line, 3, [this, c](int lines) { return MoveLines(*c, lines); }});
  }
}

bool IdealListScroll::MoveLines(Column& c, int lines) {
  Refresh(c, false);
  const std::size_t step = static_cast<std::size_t>(std::max(Lines, 1));
  const long last = c.lines.size() > step ? static_cast<long>(c.lines.size() - step) : 0;
  // Signed arithmetic lets a negative step be clamped: from index 1, -3 gives 0. An unchanged
  // position returns false and redraws nothing.
  const auto to = static_cast<std::size_t>(std::clamp(static_cast<long>(c.first) + lines, 0L, last));
  if (to == c.first) return false;
  c.first = to;
  Show(c);
  return true;
}

void IdealListScroll::Show(Column& c) {
  const std::size_t step = static_cast<std::size_t>(std::max(Lines, 1));
  const std::size_t end = std::min(c.first + step, c.lines.size());
  if (Label* view = *c.view) {
    std::string text;
    for (std::size_t i = c.first; i < end; ++i) {
      if (i > c.first) text += '\n';
      text += c.lines[i];
    }
    view->text = std::move(text);
  }
  // Shown numbers count from 1 and end is exclusive, so first = 14 with 14 of 30 lines reads
  // "15–28 / 30".
  if (Label* page = *c.page)
    page->text = c.lines.empty()
                     ? std::string()
                     : std::to_string(c.first + 1) + "–" + std::to_string(end) + " / " + std::to_string(c.lines.size());
}

}  // namespace lumi
