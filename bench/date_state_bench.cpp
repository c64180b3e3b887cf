// The date's state at a beat, taken from the real "데이트하기" scene (the room's first choice, its
// panel open and waiting) and stored.
//   BM_DateStateEncode  the state taken from the screen and encoded as stored text;
//   BM_DateStateDecode  the stored text read back into a state;
//   BM_DateStateStore   what the date does at a beat: the state taken, encoded and written with
//                       the history's lines to the store on disk, in one transaction;
//   BM_DateScreenStart  the date screen loaded and its first frame run, as a new date (0) and
//                       resumed at the stored beat (1): the difference is what resuming adds.
// The counter `bytes` is the size of the encoded state (before Base64).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/engine.h"
#include "codec/base64.h"
#include "date/DateHistory.h"
#include "date/DateManager.h"
#include "date/DateState.h"
#include "headless/headless.h"

namespace lumi {
namespace {

struct DateAtChoice {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessSession> session;
  DateManager* date = nullptr;
  std::string error;

  bool Open(std::optional<std::filesystem::path> dir = std::nullopt) {
    EngineOptions o;
    o.dataDir = dir;
    o.seed = 1;
    o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
    engine = std::make_unique<Engine>(o);
    if (!engine->Init(error)) return false;
    Session::Date& h = DateManager::HandOver();
    h.myName = "지수";
    h.yourName = "서준";
    h.yourType = 1;
    h.Male = true;
    h.Picture = engine->resources().LoadSprite(engine->resources().SpriteKeysIn("남_귀여움").front());
    if (!engine->LoadSceneNow("데이트하기", error)) return false;
    session = std::make_unique<HeadlessSession>(*engine);
    bool quit = false;
    session->Execute("frames 120", quit);
    for (int i = 0; i < 4; ++i) {
      session->Execute("tap Canvas/NextButton", quit);
      session->Execute("frames 120", quit);
    }
    date = engine->FindComponent<DateManager>();
    if (!date) error = "no date screen";
    return date != nullptr;
  }
};

void BM_DateStateEncode(benchmark::State& state) {
  DateAtChoice d;
  if (!d.Open()) return state.SkipWithError(d.error.c_str());
  std::string text;
  for (auto _ : state) {
    text = date::EncodeStateText(d.date->State());
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(date::EncodeState(d.date->State()).size());
}
BENCHMARK(BM_DateStateEncode)->Unit(benchmark::kMicrosecond);

void BM_DateStateDecode(benchmark::State& state) {
  DateAtChoice d;
  if (!d.Open()) return state.SkipWithError(d.error.c_str());
  const std::string text = date::EncodeStateText(d.date->State());
  for (auto _ : state) {
    auto s = date::DecodeStateText(text);
    benchmark::DoNotOptimize(s);
  }
  state.counters["bytes"] = static_cast<double>(base64::Decode(text)->size());
}
BENCHMARK(BM_DateStateDecode)->Unit(benchmark::kMicrosecond);

void BM_DateStateStore(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumicel_bench_state";
  std::filesystem::remove_all(dir);
  {
    DateAtChoice d;
    if (!d.Open(dir)) return state.SkipWithError(d.error.c_str());
    for (auto _ : state) {
      PlayerPrefs::Transaction t;
      PlayerPrefs::SetString(DateManager::kResumeKey, date::EncodeStateText(d.date->State()));
      PlayerPrefs::SetString(DateManager::kResumeHistoryKey, DateHistory::EncodeLines(d.engine->session().dateHistory));
      benchmark::DoNotOptimize(t.Commit());
    }
    state.counters["history_lines"] = static_cast<double>(d.engine->session().dateHistory.size());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_DateStateStore)->Unit(benchmark::kMicrosecond);

void BM_DateScreenStart(benchmark::State& state) {
  DateAtChoice d;
  if (!d.Open()) return state.SkipWithError(d.error.c_str());
  const std::string stored = date::EncodeStateText(d.date->State());
  const bool resume = state.range(0) == 1;
  for (auto _ : state) {
    if (resume) d.engine->session().date.resume = stored;
    if (!d.engine->LoadSceneNow("데이트하기", d.error)) return state.SkipWithError(d.error.c_str());
    d.engine->Tick();
  }
  d.date = d.engine->FindComponent<DateManager>();
  state.SetLabel(resume ? "resumed" : "new date");
}
BENCHMARK(BM_DateScreenStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lumi
