/*
 * Times one engine frame over a generated scene of 200 labelled objects, and a write then a read
 * of one key in a preference store opened in a temporary directory. The scene text names
 * BenchTicker as a class, which ties it to the registration here. Setup stays outside the timed
 * loops, and a failed one skips the benchmark with its error.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/engine.h"
#include "app/prefs.h"

namespace lumi {
namespace {

// A controller that does a little per-frame work, as the screens' controllers do.
class BenchTicker : public Component {
  LUMI_COMPONENT(BenchTicker)
 public:
  Label* label = nullptr;
  int n = 0;
  void Awake() override { label = gameObject()->label ? &*gameObject()->label : nullptr; }
  void Update() override {
    ++n;
    // Alpha climbs from 0 to 59/60 and starts over every 60 frames: n = 90 gives 0.5.
    if (label) label->color.a = (n % 60) / 60.0f;
    transform().localScale.x = 1 + (n % 10) * 0.01f;
  }
};
LUMI_REGISTER_COMPONENT(BenchTicker)

std::string Scene200() {
  std::string s = R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [)";
  for (int i = 0; i < 200; ++i) {
    if (i) s += ",";
    s += R"({"name": "O)" + std::to_string(i) + R"(", "rect": {"pos": [)" + std::to_string(i) +
         R"(, 0], "size": [100, 40]}, "label": {"text": "줄 )" + std::to_string(i) + R"("})";
    // Tickers go on 50 of the 200 objects and buttons on 20; multiples of 20, such as O40, get
    // both.
    if (i % 4 == 0) s += R"(, "components": [{"class": "BenchTicker"}])";
    if (i % 10 == 0) s += R"(, "button": {})";
    s += "}";
  }
  return s + "]}]}";
}

void BM_EngineFrame200(benchmark::State& state) {
  EngineOptions o;
  o.seed = 1;
  Engine engine(o);
  std::string error;
  if (!engine.Init(error) || !engine.LoadSceneFromText("bench", Scene200(), error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) engine.Tick();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineFrame200);

void BM_PrefsSetGet(benchmark::State& state) {
  char tmpl[] = "/tmp/lumicel-bench-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  PreferenceStore s;
  std::string error;
  if (!s.Open(dir, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  int i = 0;
  for (auto _ : state) {
    // The growing suffix makes each stored value differ from the one before.
    s.SetString("저장슬롯3", "AAEAAAD/////AQAAAAAAAAAEAQAAAA" + std::to_string(i++));
    benchmark::DoNotOptimize(s.GetString("저장슬롯3"));
  }
  s.Close();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsSetGet);

}  // namespace
}  // namespace lumi
