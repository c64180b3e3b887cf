// The date's state at a beat, taken from the real "데이트하기" scene (the room's first choice, its
// panel open and waiting) and stored.
//   BM_DateStateEncode  the state taken from the screen and encoded as stored text;
//   BM_DateStateDecode  the stored text read back into a state;
//   BM_DateStateStore   what the date does at a beat: the state taken, encoded and written with
//                       the history's lines to the store on disk, in one transaction
//                       (date::BeatStore); the first argument 0 as the date writes it (kWritten:
//                       no wait for the disk), 1 a synced commit for comparison; the second the
//                       history's lines (4 early in a date, 120 late), one more at each beat.
//                       Times are wall-clock; p99_us and max_us are the slow tail of single
//                       writes (the whole history written again, a checkpoint of the log now and
//                       then); whole_writes counts the beats that wrote the whole history;
//   BM_DateStateStorePaced  the same as the date writes, with a rest between beats as in play;
//   BM_DateScreenStart  the date screen loaded and its first frame run, as a new date (0) and
//                       resumed at the stored beat (1): the difference is what resuming adds.
// The counter `bytes` is the size of the encoded state (before Base64).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/engine.h"
#include "codec/base64.h"
#include "date/DateHistory.h"
#include "date/DateManager.h"
#include "date/DateState.h"
#include "date/beat_store.h"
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

// Writes the beat at every iteration as the date does (date::BeatStore), `rest` between two writes
// (not timed). Each beat adds a line to the history, as in play; after kBeatsPerRound beats the
// history goes back to its first `historyLines` lines (as going back would cut it), so that it
// stays as long as early or late in a date.
void StoreBeats(benchmark::State& state, PreferenceStore::Durability durability, int64_t historyLines,
                std::chrono::microseconds rest) {
  constexpr int kBeatsPerRound = 50;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumicel_bench_state";
  std::filesystem::remove_all(dir);
  {
    DateAtChoice d;
    if (!d.Open(dir)) return state.SkipWithError(d.error.c_str());
    // The history as long as it is early or late in a date: the lines so far, repeated.
    auto& lines = d.engine->session().dateHistory;
    const auto first = lines;
    if (first.empty()) return state.SkipWithError("no history");
    while (lines.size() < static_cast<std::size_t>(historyLines)) lines.push_back(first[lines.size() % first.size()]);
    lines.resize(static_cast<std::size_t>(historyLines));
    const auto start = lines;
    date::BeatStore store;
    std::vector<double> each, encode;  // wall time of every write, and of its state's encoding
    int beat = 0;
    for (auto _ : state) {
      using Clock = std::chrono::steady_clock;
      const auto begin = Clock::now();
      const std::string stateText = d.date->BeatText();
      const auto encoded = Clock::now();
      {
        // A synced commit for comparison: the beat's written transaction inside a synced one.
        std::optional<PlayerPrefs::Transaction> synced;
        if (durability == PreferenceStore::Durability::kSynced) synced.emplace(durability);
        benchmark::DoNotOptimize(store.Write(stateText, lines));
        if (synced) benchmark::DoNotOptimize(synced->Commit());
      }
      each.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
      encode.push_back(std::chrono::duration<double, std::micro>(encoded - begin).count());
      state.PauseTiming();
      if (++beat % kBeatsPerRound == 0) {
        lines = start;
        store.Rewrite();
      } else {
        lines.push_back(first[(lines.size() + static_cast<std::size_t>(beat)) % first.size()]);
      }
      if (rest.count() > 0) std::this_thread::sleep_for(rest);
      state.ResumeTiming();
    }
    state.counters["history_lines"] = static_cast<double>(historyLines);
    state.counters["whole_writes"] = static_cast<double>(store.WholeWrites());
    if (!each.empty()) {
      std::sort(each.begin(), each.end());
      state.counters["median_us"] = each[each.size() / 2];
      state.counters["p99_us"] = each[each.size() * 99 / 100];
      state.counters["max_us"] = each.back();
      std::sort(encode.begin(), encode.end());
      state.counters["encode_median_us"] = encode[encode.size() / 2];
    }
  }
  std::filesystem::remove_all(dir);
}

void BM_DateStateStore(benchmark::State& state) {
  const bool written = state.range(0) == 0;
  StoreBeats(state, written ? PreferenceStore::Durability::kWritten : PreferenceStore::Durability::kSynced,
             state.range(1), std::chrono::microseconds(0));
  state.SetLabel(written ? "as the date writes (kWritten)" : "synced (kSynced)");
}
BENCHMARK(BM_DateStateStore)
    ->Args({0, 4})
    ->Args({0, 120})
    ->Args({1, 4})
    ->Args({1, 120})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// As the date writes, with a rest between beats as in play (5 ms: far quicker than skipping, which
// passes ten beats a second): the store has the moments between beats to itself.
void BM_DateStateStorePaced(benchmark::State& state) {
  StoreBeats(state, PreferenceStore::Durability::kWritten, state.range(0), std::chrono::milliseconds(5));
  state.SetLabel("as the date writes, 5 ms between beats");
}
BENCHMARK(BM_DateStateStorePaced)->Arg(4)->Arg(120)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Controls for the paced beat, timed after the same rest as BM_DateStateStorePaced and back to
// back: the first argument 0 a fixed piece of arithmetic (no memory, no system call), 1 a read of
// 256 KiB of memory the loop reads every time (64 bytes apart), 2 a write of one 4 KiB page to a
// file of its own (pwrite at the offset after the last, in page cache), 3 the system calls of a
// beat's commit made by hand (six fcntl locks of a byte on a second file, a pwrite of 24 bytes and
// one of a page); the second argument 1 for 5 ms between runs. What these lose after a rest is the machine's own coming
// back (the core's caches, the kernel's paths), not the store's.
void BM_RestControl(benchmark::State& state) {
  const int64_t work = state.range(0);
  const bool rest = state.range(1) == 1;
  std::vector<uint8_t> memory(256 * 1024, 1);
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "lumicel_bench_rest";
  int fd = work >= 2 ? open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  const std::filesystem::path index = file.string() + "-shm";
  int locks = work == 3 ? open(index.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600) : -1;
  auto lock = [locks](short type, off_t at) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = 1;
    fcntl(locks, F_SETLK, &l);
  };
  const std::vector<char> page(4096, 'x');
  off_t at = 0;
  std::vector<double> each;
  uint64_t x = 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (work == 0) {
      for (int i = 0; i < 20000; ++i) x = x * 6364136223846793005u + 1442695040888963407u;
    } else if (work == 1) {
      for (std::size_t i = 0; i < memory.size(); i += 64) x += memory[i];
    } else if (work == 2) {
      if (pwrite(fd, page.data(), page.size(), at) == static_cast<ssize_t>(page.size())) at += 4096;
      if (at >= 4 << 20) at = 0;
    } else {
      lock(F_WRLCK, 124), lock(F_UNLCK, 124), lock(F_RDLCK, 124), lock(F_WRLCK, 120);
      if (pwrite(fd, page.data(), 24, at) == 24 && pwrite(fd, page.data(), page.size(), at + 24) > 0) at += 4120;
      if (at >= 4 << 20) at = 0;
      lock(F_UNLCK, 120), lock(F_UNLCK, 124);
    }
    benchmark::DoNotOptimize(x);
    each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (rest) {
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      state.ResumeTiming();
    }
  }
  if (fd >= 0) close(fd);
  if (locks >= 0) close(locks);
  std::filesystem::remove(file);
  std::filesystem::remove(index);
  std::sort(each.begin(), each.end());
  state.counters["median_us"] = each[each.size() / 2];
  static const char* const kWork[] = {"arithmetic", "256 KiB read", "4 KiB pwrite", "a commit's system calls"};
  state.SetLabel(std::string(kWork[work]) + (rest ? ", 5 ms between runs" : ", back to back"));
}
BENCHMARK(BM_RestControl)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(2000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A control of the store alone, timed as the paced beat: a written transaction of one row of 460
// characters (the size of the beat's state), nothing of the date; the argument 1 for 5 ms between
// writes. What is left of a beat after a rest that is not the date's own.
void BM_StoreRowControl(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumicel_bench_row";
  std::filesystem::remove_all(dir);
  {
    EngineOptions o;
    o.dataDir = dir;
    o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
    Engine engine(o);
    std::string error;
    if (!engine.Init(error)) return state.SkipWithError(error.c_str());
    std::string value(460, 'A');
    std::vector<double> each;
    for (auto _ : state) {
      value[each.size() % value.size()] = static_cast<char>('a' + each.size() % 26);
      const auto start = std::chrono::steady_clock::now();
      PlayerPrefs::Transaction t(PreferenceStore::Durability::kWritten);
      PlayerPrefs::SetString(DateManager::kResumeKey, value);
      benchmark::DoNotOptimize(t.Commit());
      each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      if (state.range(0) == 1) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.ResumeTiming();
      }
    }
    std::sort(each.begin(), each.end());
    state.counters["median_us"] = each[each.size() / 2];
    state.SetLabel(state.range(0) == 1 ? "one row, 5 ms between writes" : "one row, back to back");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreRowControl)->Arg(0)->Arg(1)->Iterations(2000)->UseRealTime()->Unit(benchmark::kMicrosecond);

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
