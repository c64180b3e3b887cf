// The engine's screen reader: what each reading leaves in or out, and reading order.
#include "app/screen_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace lumi {
namespace {

class Reader : public testing::EngineTest {};

// The page reads with the defaults, the terminal with the fields and without the labels that repeat
// an icon's caption: the same screen, read both ways.
TEST_F(Reader, TheOptionsDecideOnFieldsAndLabelsThatRepeatAnIconsCaption) {
  Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true},
    "components": [{"class": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}],
    "children": [{"name": "Buttons", "components": [{"class": "ButtonManager"}]},
      {"name": "Row", "rect": {"pos": [0, 300], "size": [600, 100]}, "children": [
        {"name": "Gear", "rect": {"pos": [-200, 0], "size": [80, 80]}, "image": {"color": "#FF7A9C"},
         "button": {"binding": "ButtonManager.MainMove", "caption": "설정"}},
        {"name": "GearLabel", "rect": {"pos": [0, 0], "size": [200, 60]}, "label": {"text": "설정"}}]},
      {"name": "Name", "rect": {"pos": [0, -100], "size": [400, 80]}, "image": {"color": "#FFFFFF"},
       "input": {"placeholder": "이름", "limit": 10}},
      {"name": "MainText", "rect": {"pos": [0, -250], "size": [600, 80]}, "label": {"text": "비가 온다."}}]}]})");
  struct Case {
    const char* reading;
    ReadingOptions options;
    std::vector<std::string> texts;
    std::size_t fields;
  };
  ReadingOptions terminal;
  terminal.fields = terminal.siblingCaptions = true;
  const Case cases[] = {
      {"the page's", {}, {"설정", "비가 온다."}, 0},
      {"the terminal's", terminal, {"비가 온다."}, 1},
  };
  for (const Case& c : cases) {
    ScreenReading r = ScreenReader().Read(engine, c.options);
    std::vector<std::string> texts;
    for (auto& t : r.texts) texts.push_back(t.text);
    EXPECT_EQ(texts, c.texts) << c.reading;
    EXPECT_EQ(r.fields.size(), c.fields) << c.reading;
    ASSERT_EQ(r.buttons.size(), 1u) << c.reading;
    EXPECT_EQ(r.buttons[0].caption, "설정") << c.reading << ": a button without texts by its caption";
    ASSERT_NE(r.Last(StoryRole::Narration), nullptr) << c.reading;
    EXPECT_EQ(r.Last(StoryRole::Narration)->text, "비가 온다.") << c.reading;
    EXPECT_EQ(r.Last(StoryRole::Talk), nullptr) << c.reading;
  }
}

// Two lists side by side are read a list at a time, each under its header; texts that only stand
// side by side (one each) stay row by row.
TEST_F(Reader, ColumnsSideBySideAreReadAColumnAtATime) {
  auto column = [](const char* name, int x, const char* header, const char* names, const char* page) {
    return std::string(R"({"name": ")") + name + R"(", "rect": {"pos": [)" + std::to_string(x) +
           R"(, 0], "size": [290, 700]}, "children": [
      {"name": "Header", "rect": {"pos": [0, 300], "size": [140, 56]}, "label": {"text": ")" +
           header + R"("}},
      {"name": "List", "rect": {"pos": [0, 0], "size": [260, 500]}, "label": {"text": ")" +
           names + R"("}},
      {"name": "Page", "rect": {"pos": [0, -300], "size": [260, 36]}, "label": {"text": ")" +
           page + R"("}}]})";
  };
  Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true},
    "components": [{"class": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}],
    "children": [{"name": "Title", "rect": {"pos": [0, 450], "size": [580, 70]}, "label": {"text": "후보"}},
      {"name": "Pair", "rect": {"pos": [0, -500], "size": [600, 60]}, "children": [
        {"name": "A", "rect": {"pos": [-150, 0], "size": [200, 60]}, "label": {"text": "왼쪽"}},
        {"name": "B", "rect": {"pos": [150, 0], "size": [200, 60]}, "label": {"text": "오른쪽"}}]},
      )" +
       column("Men", -150, "남자", "도원\\n은호", "1 / 3") + ", " +
       column("Women", 150, "여자", "별이\\n솜이", "1 / 2") + "]}]}");
  ScreenReading r = ScreenReader().Read(engine);
  SortForReading(r.texts);
  ReadColumnsWhole(r.texts);
  std::vector<std::string> texts;
  for (auto& t : r.texts) texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"후보", "남자", "도원\n은호", "1 / 3", "여자", "별이\n솜이", "1 / 2",
                                             "왼쪽", "오른쪽"}));
}

// Places as the terminal finds them (canvas units) and as the page does (pixels): a big number
// between two small words joins their row by its middle only where that rule is on.
TEST(ReadingOrder, RowsByTheirTopsAndOptionallyByTheMiddle) {
  struct Thing {
    std::string name;
    ReadingPlace place;
  };
  const std::vector<Thing> things = {
      {"small", {100, 50, 140}},    // top, left, bottom (y down)
      {"big", {130, 0, 150}},       // 30 below, its middle within the first's height
      {"next", {200, 0, 230}},      // a row of its own
      {"beside", {220, -10, 250}},  // 20 below "next": within 24, not within 12
  };
  struct Case {
    ReadingOrder order;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{24, true}, {"big", "small", "beside", "next"}},
      {{12, false}, {"small", "big", "next", "beside"}},
      {{24, false}, {"small", "big", "beside", "next"}},
      {{40, false}, {"big", "small", "beside", "next"}},
  };
  for (const Case& c : cases) {
    std::vector<Thing> v = things;
    SortForReading(v, c.order);
    std::vector<std::string> names;
    for (auto& t : v) names.push_back(t.name);
    EXPECT_EQ(names, c.expected) << "row gap " << c.order.rowGap << (c.order.middleJoins ? ", middles join" : "");
  }
}

// A heading beside a row of controls labels the first of them; a text with a control before it, a
// text sharing its row with another text, a story's text and a text with no control in its row
// label nothing.
TEST(ReadingOrder, AHeadingLabelsTheRowOfControlsItHeads) {
  struct Thing {
    ReadingPlace place;
    StoryRole role = StoryRole::None;
  };
  struct Case {
    const char* what;
    std::vector<Thing> texts, controls;
    std::vector<std::size_t> labels;
  };
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  const Thing slow{{100, 300, 164}}, normal{{100, 406, 164}}, fast{{100, 512, 164}};
  const Case cases[] = {
      {"beside three buttons, in any order", {{{102, 100, 162}}}, {fast, slow, normal}, {1}},
      {"a little above them", {{{80, 100, 140}}}, {slow}, {0}},
      {"a row apart", {{{60, 100, 90}}}, {slow}, {none}},
      {"between two buttons", {{{108, 200, 160}}}, {{{100, 20, 164}}, slow}, {none}},
      {"by a corner button a row's height above it",
       {{{-1232, 152, -1168}}},
       {{{-1256, 24, -1144}}, {{-1248, 464, -1152}}},
       {none}},
      {"beside another text", {{{100, 100, 164}}, {{110, 200, 150}}}, {slow}, {none, none}},
      {"the story's narration by the next button", {{{100, 100, 164}, StoryRole::Narration}}, {slow}, {none}},
      {"two headings, two rows", {{{100, 100, 164}}, {{200, 100, 264}}}, {slow, {{200, 300, 264}}}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(RowLabels(c.texts, c.controls), c.labels) << c.what;
}

}  // namespace
}  // namespace lumi
