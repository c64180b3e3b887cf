// Whole dates played one after another in one process, drawn as the window draws them (only what
// changed, frame by frame, from textures cached across the dates), look at every step exactly as
// the same frames drawn whole.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "date_fixture.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

using testing::Who;

class WindowDates : public testing::DateTest {
 protected:
  static constexpr int kW = 450, kH = 800;
  // Runs one frame and draws it in part; the whole drawing follows every drawn frame, so that
  // both have seen the same frames (and made the same textures).
  void Frame() {
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
    engine.Tick();
    if (parts.Redraw(engine, DrawOptions{})) {
      ASSERT_TRUE(whole.Redraw(engine, DrawOptions{}, true));
    }
  }
  // How many pixels of the two drawings have no equal within a pixel in the other (a scaled
  // picture cut at the edge of a redrawn part may be sampled a pixel apart; a label that is
  // not drawn, or drawn stale, differs over its strokes), and the box around them.
  int Differ() {
    int differ = 0;
    box = {kW, kH, 0, 0};
    auto near = [](const OffscreenFrame& a, const OffscreenFrame& b, int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (a.Pixel(x, y) == b.Pixel(x + dx, y + dy)) return true;
      return false;
    };
    for (int y = 1; y + 1 < kH; ++y)
      for (int x = 1; x + 1 < kW; ++x)
        if (parts.Pixel(x, y) != whole.Pixel(x, y) && (!near(parts, whole, x, y) || !near(whole, parts, x, y))) {
          ++differ;
          box = {std::min(box.x, x), std::min(box.y, y), std::max(box.w, x), std::max(box.h, y)};
        }
    return differ;
  }
  SDL_Rect box{};  // x0, y0, x1, y1 of the last differing pixels
  bool Actionable() {
    return OpenPanel() || dm->NextButton->activeInHierarchy() || dm->Result->activeInHierarchy() ||
           dm->EndButton->activeInHierarchy();
  }
  // Plays the open date to its end with random choices, comparing at every input point.
  void PlayDate(std::mt19937& rng, int date) {
    for (int beat = 0; beat < 400; ++beat) {
      for (int i = 0; i < 240; ++i) {
        const bool was = Actionable();
        Frame();
        if (HasFatalFailure()) return;
        if (was && Actionable()) break;
      }
      ASSERT_EQ(Differ(), 0) << "date " << date << " at " << Scene() << " " << Next() << ", pixels " << box.x << ","
                             << box.y << " to " << box.w << "," << box.h;
      if (dm->EndButton->activeInHierarchy()) return;
      GameObject* press = nullptr;
      if (GameObject* panel = OpenPanel()) {
        std::vector<GameObject*> buttons;
        for (auto& b : panel->children())
          if (Engine::Pressable(b.get())) buttons.push_back(b.get());
        ASSERT_FALSE(buttons.empty()) << Scene() << " " << Next();
        press = buttons[rng() % buttons.size()];
      } else {
        press = dm->Result->activeInHierarchy() ? dm->Result : dm->NextButton;
      }
      // As a press lands in the window: down in one frame, up in the next.
      ASSERT_TRUE(Engine::Pressable(press)) << press->Path();
      engine.PointerDown(press);
      Frame();
      engine.PointerUp(engine.PressedObject());
    }
    FAIL() << "date " << date << " did not end";
  }

  OffscreenFrame parts{kW, kH}, whole{kW, kH};
};

TEST_F(WindowDates, DISABLED_SeveralWholeDatesDrawnInPartLookAsDrawnWhole) {
  engine.SetScreen(kW, kH);
  std::string error;
  LoadNow("메인화면");
  ASSERT_TRUE(parts.Render(engine, error)) << error;
  ASSERT_TRUE(whole.Render(engine, error)) << error;
  const testing::Partner partners[] = {
      Who("지수", "서준", "남_귀여움/서준", 1, true), Who("민호", "서연", "여_청순함/서연", 2, false),
      Who("하늘", "도윤", "남_귀여움/서준", 3, true), Who("유나", "지민", "여_청순함/서연", 4, false)};
  std::mt19937 rng(17);
  int date = 0;
  for (const testing::Partner& p : partners) {
    Open(Fit(p));
    PlayDate(rng, ++date);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(parts.renderer()->stats().partial, 1000) << "drawn in part";
}

}  // namespace
}  // namespace lumi
