// The input router every front-end feeds: presses reach buttons and text fields, the field with the
// keyboard is edited by typing, composition and backspace and is let go when it disappears, the
// full-screen ad takes every press, the developer key is gated, and the wheel and drags scroll the
// lists without a drag counting as a press.
#include "app/input_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ad_sdk.h"
#include "app/scroll.h"
#include "engine_fixture.h"

namespace lumi {
namespace {

std::vector<std::string> g_presses;

// A list of `count` lines showing from `first`; a step is a line, a wheel notch three lines.
class Lines : public Component, public Scrollable {
  LUMI_COMPONENT(Lines)
 public:
  GameObject* area = nullptr;
  int count = 20, first = 0;
  void Describe(Describer& d) override {
    d.Field("area", &area);
    d.Op("Item", [] { g_presses.push_back("item"); });
    d.Op("Other", [] { g_presses.push_back("other"); });
  }
  void ScrollAreas(std::vector<ScrollArea>& out) override {
    out.push_back({area, 40, 3, [this](int steps) {
                     int to = std::clamp(first + steps, 0, count - 5);
                     bool moved = to != first;
                     first = to;
                     return moved;
                   }});
  }
};
LUMI_REGISTER_COMPONENT(Lines)

// A field, a button, and a list whose lines are buttons; a popup over the list, hidden at first.
constexpr const char* kScene = R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
  {"name": "Field", "rect": {"pos": [0, 400], "size": [400, 80]}, "input": {"limit": 5, "placeholder": "이름"}},
  {"name": "Other", "rect": {"pos": [0, 250], "size": [200, 80]}, "button": {"binding": "Lines.Other"}},
  {"name": "List", "rect": {"pos": [0, -200], "size": [400, 400]}, "image": {"color": "#FFFFFF", "raycast": true},
   "components": [{"class": "Lines", "fields": {"area": "Canvas/List"}}],
   "children": [{"name": "Line", "rect": {"size": [400, 80]}, "button": {"binding": "Lines.Item"}}]},
  {"name": "Popup", "active": false, "rect": {"stretch": true}, "image": {"color": "#00000080", "raycast": true}}
]}]})";

class Router : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Load(kScene);
    g_presses.clear();
  }
  GameObject* At(const std::string& path) { return engine.FindPath(path); }
  Vec2 Centre(const std::string& path) { return testing::CentreOf(*At(path)); }
  // A press and a release a frame apart, as a player's tap.
  void Tap(Vec2 p) {
    router.Press(p);
    Frames(1);
    router.Release(p);
    Frames(2);
  }
  TextInput& Field() { return *At("Canvas/Field")->input; }
  int First() { return At("Canvas/List")->GetComponent<Lines>()->first; }
  InputRouter router{engine};
};

TEST_F(Router, APressOnAFieldGivesItTheKeyboardAndTypingEditsIt) {
  std::vector<GameObject*> told;
  router.OnFocusChange([&](GameObject* f) { told.push_back(f); });
  EXPECT_TRUE(router.Press(Centre("Canvas/Field")));
  EXPECT_EQ(router.Focused(), At("Canvas/Field"));
  router.Type("가나");
  router.Compose("다\x01");  // the input method's pending text, kept clean
  EXPECT_EQ(Field().text, "가나");
  EXPECT_EQ(Field().composition, "다");
  router.Key("backspace", true);  // the input method edits its own text while it composes
  EXPECT_EQ(Field().text, "가나");
  router.Type("다라마바");  // the composition is committed as typed; the limit of five holds
  EXPECT_EQ(Field().text, "가나다라마");
  EXPECT_TRUE(Field().composition.empty());
  router.Key("backspace", true);
  router.Key("backspace", false);
  EXPECT_EQ(Field().text, "가나다라");
  EXPECT_EQ(router.Replace("e\xCC\x81\x7f"), "\xC3\xA9");  // the page's whole text: NFC, no controls

  // While the field has the keyboard, the digits type rather than press; Escape still reaches the game.
  router.Key("1", true);
  router.Key("escape", true);
  Frames(1);
  EXPECT_FALSE(engine.GetKey("1"));
  EXPECT_TRUE(engine.GetKey("escape"));

  // A press elsewhere commits the composition and takes the keyboard away.
  router.Compose("사");
  EXPECT_FALSE(router.Press(Centre("Canvas/Other")));
  EXPECT_EQ(Field().text, "\xC3\xA9사");
  EXPECT_EQ(router.Focused(), nullptr);
  EXPECT_EQ(told, (std::vector<GameObject*>{At("Canvas/Field"), nullptr}));
}

TEST_F(Router, AFieldThatGoesAwayLosesTheKeyboardByItsIdentity) {
  struct Case {
    const char* what;
    std::function<void(GameObject*)> take;
  } cases[] = {
      {"hidden", [](GameObject* f) { f->SetActive(false); }},
      {"no longer a field", [](GameObject* f) { f->input.reset(); }},
      {"destroyed", [this](GameObject* f) { engine.Destroy(f); }},
  };
  for (const Case& c : cases) {
    SetUp();
    int lost = 0;
    router.OnFocusChange([&](GameObject* f) { lost += f ? 0 : 1; });
    ASSERT_TRUE(router.Press(Centre("Canvas/Field"))) << c.what;
    router.Compose("가");
    Frames(1);
    EXPECT_FALSE(router.AfterFrame()) << c.what;
    c.take(At("Canvas/Field"));
    Frames(1);
    EXPECT_TRUE(router.AfterFrame()) << c.what;
    EXPECT_EQ(router.Focused(), nullptr) << c.what;
    EXPECT_EQ(lost, 1) << c.what;
    router.Type("나");      // nothing to type into: no fault
    router.Key("1", true);  // and the keys reach the game again
    Frames(1);
    EXPECT_TRUE(engine.GetKey("1")) << c.what;
    router.Key("1", false);
    router.OnFocusChange(nullptr);
  }
}

TEST_F(Router, TheDeveloperKeyReachesTheGameOnlyInDeveloperMode) {
  for (bool developer : {false, true}) {
    engine.SetDeveloperMode(developer);
    router.Key("f12", true);
    Frames(1);
    EXPECT_EQ(engine.GetKey("f12"), developer);
    router.Key("f12", false);
    Frames(1);
  }
}

TEST_F(Router, AShownFullScreenAdTakesEveryPressAndOnlyItsCloseControlActs) {
  auto ad = engine.ads().CreateInterstitial("unit");
  ad->LoadAd({});
  for (int i = 0; i < 60 && !ad->IsLoaded(); ++i) Frames(1);
  ad->Show();
  ASSERT_TRUE(engine.ads().InterstitialShowing());
  EXPECT_FALSE(router.Press(Centre("Canvas/Field")));
  EXPECT_EQ(router.Focused(), nullptr);
  Tap(Centre("Canvas/Other"));
  EXPECT_TRUE(engine.ads().InterstitialShowing());
  WorldFrame close = AdCloseFrame(engine.CanvasSize());
  Tap(close.ToCanvas({0, 0}));
  EXPECT_FALSE(engine.ads().InterstitialShowing());
  EXPECT_TRUE(g_presses.empty());
  Tap(Centre("Canvas/Other"));
  EXPECT_EQ(g_presses, std::vector<std::string>{"other"});
}

TEST_F(Router, ADragScrollsTheListAndIsNoPressOnTheLineItStartedOn) {
  Vec2 p = Centre("Canvas/List/Line");
  // Moved less than the slop: still a press on the line.
  router.Press(p);
  Frames(1);
  router.Move({p.x, p.y + InputRouter::kDragSlop / 2});
  router.Release({p.x, p.y + InputRouter::kDragSlop / 2});
  Frames(2);
  EXPECT_EQ(g_presses, std::vector<std::string>{"item"});
  EXPECT_EQ(First(), 0);

  // Pushed up 130 units (three lines of 40) and released on the same line: a scroll, no press.
  g_presses.clear();
  router.Press(p);
  Frames(1);
  for (float dy = 10; dy <= 130; dy += 10) router.Move({p.x, p.y + dy});
  EXPECT_EQ(First(), 3);
  router.Move({p.x, p.y + 50});  // back down: the list follows the finger
  EXPECT_EQ(First(), 1);
  router.Release(p);
  Frames(2);
  EXPECT_TRUE(g_presses.empty());
  EXPECT_EQ(engine.PressedObject(), nullptr);

  // Pulled down past the top: the list stays at its start and the next tap presses again.
  router.Press(p);
  for (float dy = -10; dy >= -400; dy -= 10) router.Move({p.x, p.y + dy});
  router.Release(p);
  Frames(2);
  EXPECT_EQ(First(), 0);
  Tap(p);
  EXPECT_EQ(g_presses, std::vector<std::string>{"item"});
}

TEST_F(Router, TheWheelScrollsTheListUnderThePointerOnly) {
  Vec2 list = Centre("Canvas/List");
  router.Wheel(list, 1);
  EXPECT_EQ(First(), 3);
  router.Wheel(list, 0.5f);  // a touchpad's fractions add up
  EXPECT_EQ(First(), 3);
  router.Wheel(list, 0.5f);
  EXPECT_EQ(First(), 6);
  router.Wheel(list, -1);
  EXPECT_EQ(First(), 3);
  router.Wheel(Centre("Canvas/Other"), 1);  // not over the list
  EXPECT_EQ(First(), 3);
  At("Canvas/Popup")->SetActive(true);  // a popup over the list takes the wheel and the drags
  router.Wheel(list, 1);
  EXPECT_EQ(First(), 3);
  router.Press(list);
  router.Move({list.x, list.y + 200});
  EXPECT_EQ(First(), 3);
}

}  // namespace
}  // namespace lumi
