// What a frame of the front-ends costs: drawing the busy benchmark screen with the software
// renderer at the window's default size (every texture cached, as in play), the first frame of
// a fresh renderer, collecting the draw list, and the terminal's reading of a screen.
// The window itself under Xvfb is measured by bench/frontend_bench.sh.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/engine.h"
#include "app/render.h"
#include "sdl/renderer.h"
#include "tui/tui.h"

namespace lumi {
namespace {

std::unique_ptr<Engine> BusyEngine(const char* scene = "바쁜화면") {
  EngineOptions o;
  o.seed = 1;
  o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR, LUMICEL_CONTENT_DIR "/../bench/content"};
  o.screenWidth = 450;
  o.screenHeight = 800;
  auto e = std::make_unique<Engine>(o);
  std::string error;
  if (!e->Init(error) || !e->LoadSceneNow(scene, error)) return nullptr;
  for (int i = 0; i < 60; ++i) e->Tick();  // the banner has loaded, the pictures breathe
  return e;
}

// One frame drawn in full (forced, as if something changed) with warm caches.
void BM_DrawFrame(benchmark::State& state, const char* scene) {
  auto engine = BusyEngine(scene);
  if (!engine) return state.SkipWithError("cannot load the scene");
  OffscreenFrame frame(450, 800);
  std::string error;
  if (!frame.Render(*engine, error)) return state.SkipWithError(error.c_str());
  SceneRenderer& r = *frame.renderer();
  DrawOptions none;
  for (int i = 0; i < 120; ++i) r.Draw(*engine, none, true);
  int64_t made = r.stats().rasterised;
  for (auto _ : state) r.Draw(*engine, none, true);
  state.counters["rasterised"] = static_cast<double>(r.stats().rasterised - made);
}
BENCHMARK_CAPTURE(BM_DrawFrame, busy, "바쁜화면")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawFrame, main_menu, "메인화면")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawFrame, date, "데이트하기")->Unit(benchmark::kMicrosecond);

// A frame of play: the engine's frame, then the draw of what changed, as the window does it (the
// breathing pictures of the busy screen, the main menu's pulse, sparkles, scrolling banner and
// notice change every frame).
void BM_PlayFrame(benchmark::State& state, const char* scene, bool notice = false) {
  auto engine = BusyEngine(scene);
  if (!engine) return state.SkipWithError("cannot load the scene");
  if (notice) {
    GameObject* popup = engine->FindPath("Canvas/NewAppPopUp");
    if (!popup) return state.SkipWithError("no new-app notice");
    popup->SetActive(true);
  }
  OffscreenFrame frame(450, 800);
  std::string error;
  if (!frame.Render(*engine, error)) return state.SkipWithError(error.c_str());
  SceneRenderer& r = *frame.renderer();
  DrawOptions none;
  for (int i = 0; i < 600; ++i) {  // a few breaths: every size a picture takes has its texture
    engine->Tick();
    r.Draw(*engine, none);
  }
  int64_t made = r.stats().rasterised;
  int64_t drawn = r.stats().frames, partial = r.stats().partial;
  for (auto _ : state) {
    engine->Tick();
    r.Draw(*engine, none);
  }
  state.counters["rasterised"] = static_cast<double>(r.stats().rasterised - made);
  state.counters["drawn"] =
      benchmark::Counter(static_cast<double>(r.stats().frames - drawn), benchmark::Counter::kAvgIterations);
  state.counters["partial"] =
      benchmark::Counter(static_cast<double>(r.stats().partial - partial), benchmark::Counter::kAvgIterations);
}
void BM_PlayFrameBusy(benchmark::State& state) { BM_PlayFrame(state, "바쁜화면"); }
BENCHMARK(BM_PlayFrameBusy)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PlayFrame, main_menu, "메인화면")->Unit(benchmark::kMicrosecond);
// The menu as a player first sees it: the new-app notice open over it.
BENCHMARK_CAPTURE(BM_PlayFrame, main_menu_notice, "메인화면", true)->Unit(benchmark::kMicrosecond);

// The first frame of a new renderer: fonts opened, every picture and text rasterised.
void BM_FirstFrame(benchmark::State& state, const char* scene) {
  auto engine = BusyEngine(scene);
  if (!engine) return state.SkipWithError("cannot load the scene");
  std::string error;
  for (auto _ : state) {
    OffscreenFrame frame(450, 800);
    if (!frame.Render(*engine, error)) return state.SkipWithError(error.c_str());
  }
}
BENCHMARK_CAPTURE(BM_FirstFrame, busy, "바쁜화면")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFrame, main_menu, "메인화면")->Unit(benchmark::kMillisecond);

// What an idle frame costs besides the engine: the draw list and its signature.
void BM_CollectDrawListBusy(benchmark::State& state) {
  auto engine = BusyEngine();
  if (!engine) return state.SkipWithError("cannot load the scene");
  std::vector<DrawItem> items;
  DrawOptions none;
  for (auto _ : state) {
    items.clear();
    benchmark::DoNotOptimize(CollectDrawList(*engine, none, items));
  }
  state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_CollectDrawListBusy)->Unit(benchmark::kMicrosecond);

void BM_TerminalScreenBusy(benchmark::State& state) {
  auto engine = BusyEngine();
  if (!engine) return state.SkipWithError("cannot load the scene");
  for (auto _ : state) benchmark::DoNotOptimize(ReadScreen(*engine).Format());
}
BENCHMARK(BM_TerminalScreenBusy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
