// Keyboard play: Enter and Space press the screen's next-step button, 1 to 6 the open choice
// panel's buttons, Tab and Shift+Tab move a focus that is drawn as a ring, and every shortcut
// acts only on a button a press could reach, selecting it first as a press does. Then the same
// keys in the game: a date step by step, and the way from the main menu to a result by keys alone.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/keyboard.h"
#include "app/render.h"
#include "date_fixture.h"
#include "engine_fixture.h"
#include "protocol_client.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

std::vector<std::string> g_pressed;
constexpr uint32_t kCream = 0xFFF6F0;  // the window's colour, where nothing is drawn

class KeyProbe : public Component {
  LUMI_COMPONENT(KeyProbe)
 public:
  void Describe(Describer& d) override {
    d.Op("Press", [this] { g_pressed.push_back(engine().Selected().name); });
  }
};
LUMI_REGISTER_COMPONENT(KeyProbe)

// A screen with a home button, a next-step button, a choice panel of six, a button that cannot be
// pressed and a popup with its own main button.
const char* const kScreen = R"({"objects": [{"name": "Canvas", "rect": {"stretch": true},
  "components": [{"class": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}, {"class": "KeyProbe"}],
  "children": [
    {"name": "Home", "rect": {"pos": [-280, 560], "size": [100, 100]}, "image": {"color": "#FFFFFF"}, "button": {"binding": "KeyProbe.Press"}},
    {"name": "Off", "rect": {"pos": [280, 560], "size": [100, 100]}, "image": {"color": "#FFFFFF"}, "button": {"binding": "KeyProbe.Press", "interactable": false}},
    {"name": "Panel", "active": false, "children": [
      {"name": "Button1", "tag": "문제버튼", "rect": {"pos": [-170, 136], "size": [320, 120]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}},
      {"name": "Button2", "tag": "문제버튼", "rect": {"pos": [170, 136], "size": [320, 120]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}},
      {"name": "Button3", "tag": "문제버튼", "rect": {"pos": [-170, 0], "size": [320, 120]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}},
      {"name": "Button4", "tag": "문제버튼", "rect": {"pos": [170, 0], "size": [320, 120]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}},
      {"name": "Button5", "tag": "문제버튼", "rect": {"pos": [-170, -136], "size": [320, 120]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}},
      {"name": "Button6", "tag": "문제버튼", "rect": {"pos": [170, -136], "size": [320, 120]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}}]},
    {"name": "NextButton", "rect": {"pos": [280, -440], "size": [104, 104]}, "image": {"color": "#FF7A9C", "radius": 52}, "button": {"binding": "KeyProbe.Press"}},
    {"name": "Popup", "active": false, "rect": {"stretch": true}, "image": {"color": "#4A2C3AA0", "raycast": true}, "children": [
      {"name": "Other", "rect": {"pos": [-150, 0], "size": [250, 100]}, "image": {"color": "#8CC8FF"}, "button": {"binding": "KeyProbe.Press"}},
      {"name": "Ok", "tag": "다음버튼", "rect": {"pos": [150, 0], "size": [250, 100]}, "image": {"color": "#FF7A9C"}, "button": {"binding": "KeyProbe.Press"}}]}
  ]}]})";

class Keyboard : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_pressed.clear();
    Load(kScreen);
    Frames(1);
  }
  // A key pressed and let go, and the frames for its click to land.
  std::vector<std::string> Press(const std::string& key) {
    g_pressed.clear();
    engine.KeyDown(key);
    Frames(1);
    engine.KeyUp(key);
    Frames(2);
    return g_pressed;
  }
  GameObject* At(const std::string& path) { return engine.FindPath("Canvas/" + path); }
  std::string Focus() { return engine.KeyboardFocus() ? engine.KeyboardFocus()->name : ""; }
  using Names = std::vector<std::string>;
};

TEST_F(Keyboard, EnterSpaceAndTheNumbersPressTheirButtons) {
  EXPECT_EQ(Press("return"), Names{"NextButton"});
  EXPECT_EQ(engine.Selected().name, "NextButton") << "selected first, as a press";
  EXPECT_EQ(Press("space"), Names{"NextButton"});
  EXPECT_EQ(Press("3"), Names{}) << "no panel is open";

  At("Panel")->SetActive(true);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(Press(std::to_string(n)), Names{"Button" + std::to_string(n)});
    EXPECT_EQ(engine.Selected().tag, "문제버튼");
  }
  EXPECT_EQ(Press("7"), Names{});
  // A panel of four: its fifth and sixth buttons are hidden.
  At("Panel/Button5")->SetActive(false);
  At("Panel/Button6")->SetActive(false);
  EXPECT_EQ(Press("5"), Names{});
  EXPECT_EQ(Press("4"), Names{"Button4"});

  // Two shortcuts in one frame: one click.
  g_pressed.clear();
  engine.KeyDown("return");
  engine.KeyDown("2");
  Frames(3);
  EXPECT_EQ(g_pressed.size(), 1u);
}

TEST_F(Keyboard, AShortcutActsOnlyOnAButtonAPressCouldReach) {
  At("NextButton")->SetActive(false);
  EXPECT_EQ(Press("return"), Names{});
  At("NextButton")->SetActive(true);
  At("NextButton")->button->interactable = false;
  EXPECT_EQ(Press("return"), Names{});
  At("NextButton")->button->interactable = true;

  // Under a popup's backdrop: Enter is the popup's main button, the panel's numbers do nothing.
  At("Panel")->SetActive(true);
  At("Popup")->SetActive(true);
  EXPECT_EQ(Press("return"), Names{"Ok"});
  EXPECT_EQ(Press("1"), Names{});
  EXPECT_EQ(KeyboardPlay::ReachableButtons(engine).size(), 2u) << "only the popup's buttons";
  // Off the canvas: not reachable either.
  At("Popup")->SetActive(false);
  At("NextButton")->transform.localPosition.x = 2000;
  EXPECT_EQ(Press("space"), Names{});
}

TEST_F(Keyboard, TabMovesAFocusInReadingOrderThatEnterPresses) {
  At("Panel")->SetActive(true);
  const Names order = {"Home", "Button1", "Button2", "Button3", "Button4", "Button5", "Button6", "NextButton"};
  Names got;
  for (GameObject* o : KeyboardPlay::ReachableButtons(engine)) got.push_back(o->name);
  EXPECT_EQ(got, order) << "rows from the top, left to right; the button that cannot be pressed is left out";

  EXPECT_EQ(Focus(), "");
  for (std::size_t i = 0; i < order.size(); ++i) {
    Press("tab");
    EXPECT_EQ(Focus(), order[i]);
  }
  Press("tab");
  EXPECT_EQ(Focus(), "Home") << "round again";
  Press("shift+tab");
  EXPECT_EQ(Focus(), "NextButton");
  engine.KeyDown("shift");
  Press("tab");
  engine.KeyUp("shift");
  Frames(1);
  EXPECT_EQ(Focus(), "Button6") << "Tab with Shift held goes back";
  Press("tab");
  EXPECT_EQ(Focus(), "NextButton");
  Press("shift+tab");
  EXPECT_EQ(Focus(), "Button6");

  EXPECT_EQ(Press("return"), Names{"Button6"}) << "Enter presses the focus, not the next-step button";
  EXPECT_EQ(Press("space"), Names{"Button6"});
  EXPECT_EQ(Press("2"), Names{"Button2"}) << "the numbers still pick their buttons";

  // The focus goes when its button can no longer be reached, or when the pointer is used.
  At("Popup")->SetActive(true);
  Frames(1);
  EXPECT_EQ(Focus(), "");
  Press("tab");
  EXPECT_EQ(Focus(), "Other");
  At("Popup")->SetActive(false);
  Press("tab");
  EXPECT_EQ(Focus(), "Home");
  engine.PointerDown(nullptr);
  Frames(1);
  EXPECT_EQ(Focus(), "");
  Press("tab");
  EXPECT_EQ(Focus(), "Home");
  EXPECT_EQ(Press("return"), Names{"Home"});
}

TEST_F(Keyboard, TheFocusIsDrawnAsARingAroundItsButton) {
  std::vector<DrawItem> items;
  CollectDrawList(engine, DrawOptions{}, items);
  const std::size_t plain = items.size();
  Press("tab");
  Press("tab");
  ASSERT_EQ(Focus(), "NextButton");
  items.clear();
  CollectDrawList(engine, DrawOptions{}, items);
  EXPECT_EQ(items.size(), plain + 2) << "two rings";
  // Drawn as pixels: plum just outside the button's edge, the button itself unchanged inside, and
  // the ring round where the button is (a circle here): clear at the corner of the box around it,
  // plum on the diagonal just outside the circle.
  OffscreenFrame frame(450, 800);
  std::string error;
  ASSERT_TRUE(frame.Render(engine, error)) << error;
  // The button spans canvas x 588..692, y 148..252 (from the bottom): at 0.625 px a unit.
  const int right = static_cast<int>(692 * 0.625), top = 800 - static_cast<int>(252 * 0.625);
  const int mid_y = 800 - static_cast<int>(200 * 0.625), mid_x = static_cast<int>(640 * 0.625);
  EXPECT_EQ(frame.Pixel(right + 7, mid_y), 0x4A2C3Au);
  EXPECT_EQ(frame.Pixel(mid_x, top - 7), 0x4A2C3Au);
  EXPECT_EQ(frame.Pixel(mid_x, mid_y), 0xFF7A9Cu);
  EXPECT_EQ(frame.Pixel(static_cast<int>(703 * 0.625), 800 - static_cast<int>(263 * 0.625)), kCream) << "corner";
  const float d = (52 + 11) / std::sqrt(2.0f);  // the middle of the plum band, on the diagonal
  EXPECT_EQ(frame.Pixel(static_cast<int>((640 + d) * 0.625), 800 - static_cast<int>((200 + d) * 0.625)), 0x4A2C3Au);
  engine.PointerDown(nullptr);
  Frames(1);
  ASSERT_TRUE(frame.Render(engine, error)) << error;
  EXPECT_NE(frame.Pixel(right + 7, mid_y), 0x4A2C3Au) << "no focus, no ring";
}

// ------------------------------------------------------------ in the game

class KeyboardDate : public testing::DateTest {
 protected:
  void Key(const std::string& k) {
    engine.KeyDown(k);
    engine.Tick();
    engine.KeyUp(k);
    engine.Tick();
  }
};

TEST_F(KeyboardDate, TheDateIsPlayedWithEnterAndTheNumbers) {
  Open();
  Settle();
  const int first = Next();
  Key("return");
  Settle();
  EXPECT_EQ(Next(), first + 1) << "Enter is the next-step button";
  for (int presses = 0; !OpenPanel(); ++presses) {
    ASSERT_LT(presses, 10) << "Space did not lead to the room's first panel";
    Key("space");
    Settle();
    ASSERT_FALSE(HasFatalFailure());
  }
  const std::vector<std::string> labels = PanelLabels();
  ASSERT_GE(labels.size(), 2u);
  Key("2");
  Settle();
  EXPECT_EQ(Style(0), labels[1]) << "2 chose the second button";
  EXPECT_EQ(OpenPanel(), nullptr);

  // Escape opens the exit dialog and closes it again; under it Enter presses its stay button
  // and the date does not move on.
  const int at = Next();
  Key("escape");
  ASSERT_TRUE(Shown("Canvas/AppOut/EndPopup"));
  Key("escape");
  EXPECT_FALSE(Shown("Canvas/AppOut/EndPopup"));
  Key("escape");
  ASSERT_TRUE(Shown("Canvas/AppOut/EndPopup"));
  Key("return");
  Settle();
  EXPECT_FALSE(Shown("Canvas/AppOut/EndPopup")) << "Enter stays in the game";
  EXPECT_EQ(Next(), at);
  Key("return");
  Settle();
  EXPECT_EQ(Next(), at + 1);

  // The rest of the date, the homecoming's result control included, by keys alone.
  for (int k = 0; !dm->EndButton->activeInHierarchy(); ++k) {
    ASSERT_LT(k, 400) << "keys alone did not reach the end at " << Scene() << " " << Next();
    const std::size_t n = PanelLabels().size();
    Key(n ? std::to_string(1 + k % n) : "return");
    Settle();
    ASSERT_FALSE(HasFatalFailure());
  }
  EXPECT_FALSE(dm->ResultText->text.empty()) << "a grade is shown";
}

// The game process: from the main menu to a result with nothing but keys.
TEST(KeyboardGame, FromTheMenuToAResultByKeysAlone) {
  testing::ProtocolClient game({"--seed", "5"});
  using nlohmann::json;
  auto scene = [&] { return game.Send("dump")["scene"].get<std::string>(); };
  auto key = [&](const std::string& k) { EXPECT_EQ(game.Send("key " + k), json({{"ok", true}})) << k; };
  ASSERT_EQ(game.Send("frames 30"), json({{"ok", true}}));
  // The news popup of a first start takes Enter first (its close button), then the start button.
  for (int i = 0; i < 3 && scene() == "메인화면"; ++i) {
    key("return");
    game.Send("frames 5");
  }
  ASSERT_EQ(scene(), "테스트설명");
  game.Send("frames 10");
  key("tab");  // the home button
  key("tab");  // 남자 이상형 찾기
  key("return");
  game.Send("frames 10");
  ASSERT_EQ(scene(), "테스트실행");
  for (int i = 0; i < 9; ++i) {
    game.Send("frames 40");
    key(i % 2 ? "2" : "1");
  }
  game.Send("frames 60");
  key("return");  // 결과 보기
  game.Send("frames 30");
  game.Send("ad close");
  game.Send("frames 30");
  EXPECT_EQ(scene(), "결과보기");
}

}  // namespace
}  // namespace lumi
