// The window at any shape: every screen keeps its 9:16 design in the largest box the window holds,
// centred, the rest in the window's colour, drawn at the window's own pixels (crisp on a 4K
// screen, not a small frame scaled up); and the full screen, switched by F11 or Alt+Enter, is
// remembered for the next start. The window runs here on SDL's offscreen video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/prefs.h"
#include "engine_fixture.h"
#include "sdl/renderer.h"
#include "sdl/window.h"

namespace lumi {
namespace {

constexpr uint32_t kWindowColour = 0xFFF6F0;

TEST(WindowScreen, EveryScreenKeepsItsDesignLetterboxedAtEveryWindowShape) {
  struct Size {
    int w, h;
    SDL_Rect box;  // where the design sits
  } sizes[] = {{450, 800, {0, 0, 450, 800}},
               {700, 700, {153, 0, 394, 700}},
               {1000, 600, {331, 0, 338, 600}},
               {1920, 1080, {656, 0, 608, 1080}},
               {2160, 3840, {0, 0, 2160, 3840}}};
  for (const Size& size : sizes) {
    const SDL_Rect box = DesignBox(size.w, size.h);
    EXPECT_TRUE(SDL_RectEquals(&box, &size.box))
        << size.w << "x" << size.h << ": " << box.x << "," << box.y << " " << box.w << "x" << box.h;
  }
  for (const std::string& name : testing::SceneNames()) {
    Engine engine(testing::TestOptions());
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(name, error)) << error;
    for (int i = 0; i < 90; ++i) engine.Tick();  // past the date's first fade-in
    for (const Size& size : sizes) {
      SCOPED_TRACE(name + " at " + std::to_string(size.w) + "x" + std::to_string(size.h));
      OffscreenFrame frame(size.w, size.h);
      ASSERT_TRUE(frame.Render(engine, error)) << error;
      const SDL_Rect& b = size.box;
      // The bars beside (or above and below) the design are the window's colour, every pixel.
      int bar = 0, off = 0;
      for (int y = 0; y < size.h; ++y)
        for (int x = 0; x < size.w; ++x)
          if (x < b.x || x >= b.x + b.w || y < b.y || y >= b.y + b.h) {
            ++bar;
            off += frame.Pixel(x, y) != kWindowColour;
          }
      EXPECT_EQ(off, 0) << "of " << bar << " pixels of the bars";
      // Drawn at the window's pixels: somewhere two neighbouring pixels differ by most of the
      // range (a text's or a shape's edge); a small frame scaled up spreads every edge over
      // several pixels.
      int sharpest = 0;
      for (int y = b.y; y < b.y + b.h; y += 3)
        for (int x = b.x + 1; x < b.x + b.w; ++x) {
          const uint32_t p = frame.Pixel(x, y), q = frame.Pixel(x - 1, y);
          for (int shift : {0, 8, 16})
            sharpest = std::max(
                sharpest, std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)));
        }
      EXPECT_GE(sharpest, 120) << "edges as sharp as the window's pixels";
    }
  }
}

// The window itself, on SDL's offscreen video driver, with key presses queued before it opens:
// the frames it runs are bounded by the benchmark's frame count.
class WindowFullScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LUMICEL_BENCH_FRAMES", "6", 1);
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow("메인화면", error)) << error;
  }
  void TearDown() override {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("LUMICEL_BENCH_FRAMES");
  }
  // Opens the window with the key queued (held with `mods`), runs its frames, closes it.
  void Start(SDL_Keycode key, SDL_Keymod mods) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_SetModState(mods);
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.keysym.sym = key;
      e.key.keysym.mod = static_cast<Uint16>(mods);
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    CommandLine cl;
    cl.renderer = "software";  // no OpenGL to try (there is none on the offscreen driver)
    StartError failure;
    EXPECT_EQ(RunWindow(engine, cl, failure), 0) << failure.message;
    SDL_SetModState(KMOD_NONE);
  }
  int Remembered() { return PlayerPrefs::GetInt("전체화면", -1); }

  Engine engine{testing::TestOptions()};
};

TEST_F(WindowFullScreen, F11AndAltEnterSwitchItAndTheChoiceIsRememberedForTheNextStart) {
  struct Step {
    const char* what;
    SDL_Keycode key;
    SDL_Keymod mods;
    int remembered;  // after the start
  } steps[] = {
      {"F11 in a window", SDLK_F11, KMOD_NONE, 1},
      {"Alt+Enter in the full screen the last start left", SDLK_RETURN, KMOD_LALT, 0},
      {"Alt+Enter on the keypad in a window", SDLK_KP_ENTER, KMOD_RALT, 1},
      {"F11 in the full screen", SDLK_F11, KMOD_NONE, 0},
      {"Enter alone is the game's", SDLK_RETURN, KMOD_NONE, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Start(step.key, step.mods);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Remembered(), step.remembered);
  }
}

}  // namespace
}  // namespace lumi
