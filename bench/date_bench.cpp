// A frame of the date while it waits for a press: the real "데이트하기" scene, played by taps as
// a player would (the room's first beats, then the choice of hair), timed at a waiting step.
//   BM_DateFrame        the engine's frame (controllers, timed sequences, input) alone;
//   BM_DateIdleFrame    what the window does on such a frame: the engine's frame, the draw list
//                       and its signature (nothing changed, so nothing is drawn);
//   BM_RenderDateFrame  the draw list and a full software render at 450 x 800 (caches warm).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/engine.h"
#include "app/render.h"
#include "date/DateManager.h"
#include "headless/headless.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

struct DateAtStep {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessSession> session;
  std::string error;

  // Opens the date with a partner handed over and presses the next-step button `presses` times,
  // letting each step settle.
  bool Open(int presses) {
    EngineOptions o;
    o.seed = 1;
    o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
    o.screenWidth = 450;
    o.screenHeight = 800;
    engine = std::make_unique<Engine>(o);
    if (!engine->Init(error)) return false;
    DateManager::HandOver().myName = "지수";
    DateManager::HandOver().yourName = "서준";
    DateManager::HandOver().yourType = 1;
    DateManager::HandOver().Male = true;
    DateManager::HandOver().Picture = engine->resources().LoadSprite(
        engine->resources().HasSprite("남_귀여움/서준") ? "남_귀여움/서준"
                                                        : engine->resources().SpriteKeysIn("남_귀여움").front());
    if (!engine->LoadSceneNow("데이트하기", error)) return false;
    session = std::make_unique<HeadlessSession>(*engine);
    Run("frames 120");
    for (int i = 0; i < presses; ++i) {
      if (Run("tap Canvas/NextButton").find("error") != std::string::npos) break;
      Run("frames 120");
    }
    return true;
  }
  std::string Run(const std::string& line) {
    bool quit = false;
    return session->Execute(line, quit);
  }
};

// Three presses: the room after its first beats, its narration shown and the next-step button
// waiting; four: the room's first choice (the hair), its panel open and waiting.
constexpr int kRoomPresses = 3, kChoicePresses = 4;

void BM_DateFrame(benchmark::State& state) {
  DateAtStep d;
  if (!d.Open(static_cast<int>(state.range(0)))) return state.SkipWithError(d.error.c_str());
  for (auto _ : state) d.engine->Tick();
  state.SetLabel(d.engine->SceneName());
}
BENCHMARK(BM_DateFrame)->Arg(kRoomPresses)->Arg(kChoicePresses)->Unit(benchmark::kMicrosecond);

void BM_DateIdleFrame(benchmark::State& state) {
  DateAtStep d;
  if (!d.Open(kRoomPresses)) return state.SkipWithError(d.error.c_str());
  std::vector<DrawItem> items;
  DrawOptions none;
  for (auto _ : state) {
    d.engine->Tick();
    items.clear();
    benchmark::DoNotOptimize(CollectDrawList(*d.engine, none, items));
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_DateIdleFrame)->Unit(benchmark::kMicrosecond);

void BM_RenderDateFrame(benchmark::State& state) {
  DateAtStep d;
  if (!d.Open(kRoomPresses)) return state.SkipWithError(d.error.c_str());
  OffscreenFrame frame(450, 800);
  std::string error;
  if (!frame.Render(*d.engine, error)) return state.SkipWithError(error.c_str());
  SceneRenderer& r = *frame.renderer();
  DrawOptions none;
  for (int i = 0; i < 120; ++i) r.Draw(*d.engine, none, true);
  int64_t made = r.stats().rasterised;
  for (auto _ : state) r.Draw(*d.engine, none, true);  // forced: every item drawn, none skipped
  state.counters["rasterised"] = static_cast<double>(r.stats().rasterised - made);
}
BENCHMARK(BM_RenderDateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
