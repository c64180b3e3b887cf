// Whole dates played one after another in one process, with the main menu between them, drawn as
// the window draws them: only what changed, frame by frame, from textures and tracks kept across
// the dates. At every step the window's pixels are those of the same frame drawn again whole by
// the same renderer, and every text shows as a renderer that has drawn nothing before shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "date_fixture.h"
#include "sdl/renderer.h"
#include "window_pixels.h"

namespace lumi {
namespace {

using testing::Pixels;
using testing::Who;

class WindowDates : public testing::DateTest {
 protected:
  static constexpr int kW = 450, kH = 800;
  // Runs one frame and draws it as the window does: in part, and not at all when nothing changed.
  bool Frame() {
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
    engine.Tick();
    return window.Redraw(engine, DrawOptions{});
  }
  // Frames while the player reads, until the screen has held still for a while (at most a second).
  void Read() {
    for (int i = 0, still = 0; i < 60 && still < 10; ++i) still = Frame() ? 0 : still + 1;
  }
  std::string Where() {
    return "date " + std::to_string(date_) + " at " +
           (dm ? Scene() + " " + std::to_string(Next()) : engine.SceneName());
  }

  // The window's pixels against the same frame drawn again whole by its own renderer (from the
  // textures that frame chose), which then stay as a redraw after a resize would leave them.
  void CompareWithWhole() {
    const Pixels drawn(window);
    ASSERT_TRUE(window.DrawAgainWhole(engine, DrawOptions{}));
    SDL_Rect box{};  // x0, y0, x1, y1
    ASSERT_EQ(testing::TrulyDiffer(drawn, Pixels(window), &box), 0)
        << Where() << ": pixels " << box.x << "," << box.y << " to " << box.w << "," << box.h;
  }
  // Every text on screen against a renderer that has drawn nothing before, inside the text's box
  // (around it the window may still draw a moving picture from an in-between texture).
  void CompareTextsWithFresh() {
    OffscreenFrame fresh{kW, kH};
    std::string error;
    ASSERT_TRUE(fresh.Render(engine, error)) << error;
    const Pixels a(window), b(fresh);
    const SDL_Rect view = DesignBox(kW, kH);
    const int old_w = engine.ScreenWidth(), old_h = engine.ScreenHeight();
    engine.SetScreen(view.w, view.h);
    std::vector<DrawItem> items;
    CollectDrawList(engine, DrawOptions{}, items);
    const ScreenMap map = ScreenMapOf(engine);
    engine.SetScreen(old_w, old_h);
    for (const DrawItem& it : items) {
      if (it.kind != DrawKind::Text || it.text.empty()) continue;
      const ScreenQuad q = ToScreen(it.frame, it.min, it.size, map);
      const int x0 = std::max(0, static_cast<int>(q.cx - q.w / 2)), x1 = std::min(kW, static_cast<int>(q.cx + q.w / 2));
      const int y0 = std::max(0, static_cast<int>(q.cy - q.h / 2)), y1 = std::min(kH, static_cast<int>(q.cy + q.h / 2));
      int differ = 0, ink = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          differ += testing::Unlike(a.At(x, y), b.At(x, y), 24);
          ink += x > x0 && testing::Unlike(b.At(x, y), b.At(x - 1, y), 24);
        }
      // A text not drawn, drawn faint or stale differs over most of its strokes.
      EXPECT_LE(differ, std::max(8, ink / 4)) << Where() << ": \"" << it.text << "\" is not drawn as it should be";
    }
  }
  bool Actionable() {
    return OpenPanel() || dm->NextButton->activeInHierarchy() || dm->Result->activeInHierarchy() ||
           dm->EndButton->activeInHierarchy();
  }
  // As a press lands in the window: down in one frame, up in the next.
  void Press(GameObject* button) {
    ASSERT_TRUE(Engine::Pressable(button)) << button->Path();
    engine.PointerDown(button);
    Frame();
    engine.PointerUp(engine.PressedObject());
  }
  // The sea's video interlude, which replaces the date screen until its close button is pressed.
  void Interlude() {
    dm = nullptr;
    GameObject* close = engine.FindPath("Canvas/ClossButton");
    ASSERT_NE(close, nullptr) << engine.SceneName();
    for (int i = 0; i < 400 && !close->activeInHierarchy(); ++i) Frame();
    CompareWithWhole();
    CompareTextsWithFresh();
    Press(close);
    for (int i = 0; i < 5 && engine.SceneName() != "데이트하기"; ++i) Frame();
    dm = engine.FindComponent<DateManager>();
    ASSERT_NE(dm, nullptr) << engine.SceneName();
  }
  // Plays the open date to its end, taking `place` where a panel offers it and random choices
  // elsewhere, comparing at every input point.
  void PlayDate(std::mt19937& rng, const std::string& place) {
    for (int beat = 0; beat < 400; ++beat) {
      for (int i = 0; i < 240; ++i) {
        const bool was = Actionable();
        Frame();
        if (engine.SceneName() != "데이트하기") {
          Interlude();
          if (HasFailure()) return;
        } else if (was && Actionable()) {
          break;
        }
      }
      Read();
      scenes_.insert(Scene());
      CompareWithWhole();
      if (HasFatalFailure()) return;
      CompareTextsWithFresh();
      if (HasFailure()) return;
      if (dm->EndButton->activeInHierarchy()) return;
      GameObject* press = nullptr;
      if (GameObject* panel = OpenPanel()) {
        std::vector<GameObject*> buttons;
        for (auto& b : panel->children())
          if (Engine::Pressable(b.get())) buttons.push_back(b.get());
        ASSERT_FALSE(buttons.empty()) << Where();
        press = buttons[rng() % buttons.size()];
        for (GameObject* b : buttons)
          if (b->Child("Text")->label->text == place) press = b;
      } else {
        press = dm->Result->activeInHierarchy() ? dm->Result : dm->NextButton;
      }
      Press(press);
      if (HasFatalFailure()) return;
    }
    FAIL() << Where() << ": the date did not end";
  }

  OffscreenFrame window{kW, kH};
  int date_ = 0;
  std::set<std::string> scenes_;  // the date's scenes played
};

// The baseball game, the amusement park, then the sea with its Busan restaurant and the names in
// the sand as the third date, as a player who goes back to the main menu between dates.
TEST_F(WindowDates, SeveralWholeDatesDrawnInPartLookAsDrawnWhole) {
  engine.SetScreen(kW, kH);
  std::string error;
  LoadNow("메인화면");
  ASSERT_TRUE(window.Render(engine, error)) << error;
  struct Date {
    testing::Partner partner;
    const char* place;
  } dates[] = {{Who("지수", "서준", "남_귀여움/서준", 1, true), "야구장"},
               {Who("민호", "서연", "여_청순함/서연", 2, false), "놀이공원"},
               {Who("하늘", "도윤", "남_귀여움/서준", 3, true), "바다보고싶어"}};
  std::mt19937 rng(17);
  for (const Date& d : dates) {
    ++date_;
    Open(Fit(d.partner));
    PlayDate(rng, d.place);
    if (HasFailure()) return;
    LoadNow("메인화면");
    for (int i = 0; i < 30; ++i) Frame();
  }
  for (const char* scene : {"baesBallScene", "parkScene", "seaScene5", "foodScene"})
    EXPECT_TRUE(scenes_.count(scene)) << scene << " not played";
  EXPECT_GT(window.renderer()->stats().partial, 1000) << "drawn in part";
}

}  // namespace
}  // namespace lumi
