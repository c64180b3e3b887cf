// The result screen's popups over its pulsing chance box, drawn as the window draws them (only
// what changed, frame by frame): every frame looks as the same frame drawn whole by the same
// renderer, and the chance box lies under the popup's dark backdrop as a fresh renderer draws it.
#include <gtest/gtest.h>

#include <string>

#include "results/ResultPrint.h"
#include "results_fixture.h"
#include "sdl/renderer.h"
#include "window_pixels.h"

namespace lumi {
namespace {

class WindowPopups : public testing::ResultsTest {
 protected:
  static constexpr int kW = 450, kH = 800;
  void Frame() {
    engine.Tick();
    window.Redraw(engine, DrawOptions{});
  }
  // As a press lands in the window: down in one frame, up in the next.
  void Press(const std::string& path) {
    GameObject* b = At(path);
    ASSERT_TRUE(b && Engine::Pressable(b)) << path;
    engine.PointerDown(b);
    Frame();
    engine.PointerUp(engine.PressedObject());
  }
  void Back() {
    engine.KeyDown("escape");
    Frame();
    engine.KeyUp("escape");
  }
  // The mean of the three channels over the chance box, on the screen.
  static double Brightness(const OffscreenFrame& f, const SDL_Rect& r) {
    double sum = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint32_t p = f.Pixel(x, y);
        sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
      }
    return sum / (3.0 * r.w * r.h);
  }
  SDL_Rect ChanceBox() {
    const WorldFrame f = ComputeWorldFrame(*At("Canvas/ChanceBox"));
    const ScreenQuad q = ToScreen(f, f.Min(), f.size, ScreenMapOf(engine));
    return {static_cast<int>(q.cx - q.w / 2), static_cast<int>(q.cy - q.h / 2), static_cast<int>(q.w),
            static_cast<int>(q.h)};
  }
  void Compare(const std::string& what, int frame) {
    SCOPED_TRACE(what + ", frame " + std::to_string(frame));
    const testing::Pixels drawn(window);
    ASSERT_TRUE(window.DrawAgainWhole(engine, DrawOptions{}));
    const int differ = testing::TrulyDiffer(drawn, testing::Pixels(window));
    EXPECT_EQ(differ, 0) << "drawn in part, unlike the same frame drawn whole";
    OffscreenFrame fresh(kW, kH);
    std::string error;
    ASSERT_TRUE(fresh.Render(engine, error)) << error;
    const SDL_Rect box = ChanceBox();
    EXPECT_NEAR(Brightness(window, box), Brightness(fresh, box), 3) << "the chance box";
  }

  OffscreenFrame window{kW, kH};
};

TEST_F(WindowPopups, ThePulsingChanceBoxStaysUnderEveryPopupsBackdrop) {
  engine.SetScreen(kW, kH);
  engine.prefs().SetInt(ResultPrint::kChanceKey, ResultPrint::kChanceReady);  // the box pulses
  OpenResult(11);
  std::string error;
  ASSERT_TRUE(window.Render(engine, error)) << error;
  for (int i = 0; i < 30; ++i) Frame();
  const SDL_Rect box = ChanceBox();
  OffscreenFrame bare(kW, kH);
  ASSERT_TRUE(bare.Render(engine, error)) << error;
  const double lit = Brightness(bare, box);
  struct Popup {
    const char* what;
    const char* opener;  // "" for the back key (the exit dialog)
  } popups[] = {{"the chance draw", "Canvas/ChanceBox/Gift"},
                {"the save slots", "Canvas/SaveButton"},
                {"the date's names", "Canvas/DateButton"},
                {"the exit dialog", ""}};
  for (const Popup& p : popups) {
    if (*p.opener)
      Press(p.opener);
    else
      Back();
    if (HasFatalFailure()) return;
    for (int i = 1; i <= 75; ++i) {
      Frame();
      if (i % 25 == 0) Compare(p.what, i);
      if (HasFatalFailure()) return;
    }
    EXPECT_LT(Brightness(window, box), lit - 40) << p.what << ": the backdrop dims the box";
    Back();  // closes the popup
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_NEAR(Brightness(window, box), lit, 6) << p.what << " closed";
  }
}

}  // namespace
}  // namespace lumi
