// Back by one beat on the real "데이트하기" scene, a few beats into the date, with the store on
// disk as the game has it:
//   BM_DateBack  the press of back (the kept state decoded and given to the screen, the history
//                cut back) and the frame after it, which stores the beat given back. The step
//                forward again between two presses is not timed.
// The counter `kept_bytes` is what the kept states take.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/engine.h"
#include "date/DateControls.h"
#include "date/DateManager.h"
#include "headless/headless.h"

namespace lumi {
namespace {

void BM_DateBack(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumicel_bench_back";
  std::filesystem::remove_all(dir);
  {
    EngineOptions o;
    o.dataDir = dir;
    o.seed = 1;
    o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
    Engine engine(o);
    std::string error;
    if (!engine.Init(error)) return state.SkipWithError(error.c_str());
    Session::Date& h = DateManager::HandOver();
    h.myName = "지수";
    h.yourName = "서준";
    h.yourType = 1;
    h.Male = true;
    h.Picture = engine.resources().LoadSprite(engine.resources().SpriteKeysIn("남_귀여움").front());
    if (!engine.LoadSceneNow("데이트하기", error)) return state.SkipWithError(error.c_str());
    HeadlessSession session(engine);
    bool quit = false;
    session.Execute("frames 120", quit);
    for (int i = 0; i < 3; ++i) {
      session.Execute("tap Canvas/NextButton", quit);
      session.Execute("frames 120", quit);
    }
    auto* controls = engine.FindComponent<DateControls>();
    if (!controls || controls->depth() < 2) return state.SkipWithError("no beats to go back through");
    for (auto _ : state) {
      controls->Back();
      engine.Tick();
      state.PauseTiming();
      session.Execute("tap Canvas/NextButton", quit);
      session.Execute("frames 120", quit);
      state.ResumeTiming();
    }
    state.counters["kept_bytes"] = static_cast<double>(controls->storedBytes());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DateBack)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
