// scratch: stage timing of a paced beat
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <unistd.h>
#include "app/engine.h"
#include "codec/base64.h"
#include "date/DateHistory.h"
#include "date/DateManager.h"
#include "date/DateState.h"
#include "date/history_record.h"
#include "headless/headless.h"
namespace lumi {
namespace {
// Splits one save of a running date into eight timed stages, from taking the state to the commit,
// and reports the median of each in microseconds together with their sum.
void BM_ZStages(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumicel_bench_z";
  std::filesystem::remove_all(dir);
  EngineOptions o; o.dataDir = dir; o.seed = 1; o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
  Engine engine(o); std::string error; engine.Init(error);
  Session::Date& h = DateManager::HandOver();
  h.myName = "지수"; h.yourName = "서준"; h.yourType = 1; h.Male = true;
  h.Picture = engine.resources().LoadSprite(engine.resources().SpriteKeysIn("남_귀여움").front());
  engine.LoadSceneNow("데이트하기", error);
  HeadlessSession session(engine); bool quit = false;
  session.Execute("frames 120", quit);
  for (int i = 0; i < 4; ++i) { session.Execute("tap Canvas/NextButton", quit); session.Execute("frames 120", quit); }
  DateManager* dm = engine.FindComponent<DateManager>();
  auto lines = engine.session().dateHistory;
  // With 1, a 5 ms sleep follows each pass so that the saves come spaced out; with 0 they run back
  // to back.
  const int rest = static_cast<int>(state.range(0));
  std::vector<std::vector<double>> st(8);
  date::LinesBase base{4, 0};
  for (auto _ : state) {
    using Clock = std::chrono::steady_clock;
    // Nine clock readings bound eight stages: stage k lasts from t[k] to t[k + 1], so the entries
    // of names must keep the order of the steps below.
    Clock::time_point t[9];
    t[0] = Clock::now();
    auto value = dm->State(); benchmark::DoNotOptimize(dm->BeatText());
    t[1] = Clock::now();
    auto bytes = date::EncodeState(value);
    t[2] = Clock::now();
    std::string stateText = base64::Encode(bytes);
    t[3] = Clock::now();
    // The first two lines are left out: with six in the history, four are encoded. There must be
    // at least two, as subspan may not start past the end.
    std::string added = date::EncodeAddedLines(base, std::span(lines).subspan(2));
    t[4] = Clock::now();
    PlayerPrefs::Transaction tr(PreferenceStore::Durability::kWritten);
    t[5] = Clock::now();
    PlayerPrefs::SetString(DateManager::kResumeKey, stateText);
    t[6] = Clock::now();
    PlayerPrefs::SetString(DateManager::kResumeAddedLinesKey, added);
    t[7] = Clock::now();
    benchmark::DoNotOptimize(tr.Commit());
    t[8] = Clock::now();
    for (int k = 0; k < 8; ++k) st[k].push_back(std::chrono::duration<double, std::micro>(t[k + 1] - t[k]).count());
    st[0].back() += 0;
    // The transaction object lives to the end of the loop body, so its destructor runs after the
    // last clock reading and belongs to none of the eight stages.
    state.PauseTiming();
    if (rest) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.ResumeTiming();
  }
  static const char* names[] = {"s_state", "s_enc", "s_b64", "s_added", "s_begin", "s_set1", "s_set2", "s_commit"};
  double tot = 0;
  for (int k = 0; k < 8; ++k) {
    // Once sorted, the median sits at size / 2, index 1000 of 2000 samples. The sum adds eight
    // separate medians, so it need not equal the median of a whole save.
    std::sort(st[k].begin(), st[k].end());
    state.counters[names[k]] = st[k][st[k].size() / 2];
    tot += st[k][st[k].size() / 2];
  }
  state.counters["sum"] = tot;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ZStages)->Arg(0)->Arg(1)->Iterations(2000)->UseRealTime();
}  // namespace
}  // namespace lumi
namespace lumi {
namespace {
// Times the store by itself on ready-made values: opening a transaction, one or two writes, and
// the commit.
void BM_ZSqlOnly(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "lumicel_bench_z2";
  std::filesystem::remove_all(dir);
  EngineOptions o; o.dataDir = dir; o.seed = 1; o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
  Engine engine(o); std::string error; engine.Init(error);
  std::string v(460, 'x');
  std::vector<double> each;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      // The inner block ends the transaction's life before the clock is read again, so its
      // destructor is counted here.
      PlayerPrefs::Transaction tr(PreferenceStore::Durability::kWritten);
      // Pass 0 writes 'a' at offset 0 and pass 460 returns there with 's' (460 % 26 = 18), so a
      // second round still changes the value.
      v[each.size() % 460] = 'a' + each.size() % 26;
      PlayerPrefs::SetString("이어하는데이트", v);
      if (state.range(1)) PlayerPrefs::SetString("이어하는데이트기록추가", v.substr(0, 200));
      tr.Commit();
    }
    each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    if (state.range(0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.ResumeTiming();
  }
  std::sort(each.begin(), each.end());
  state.counters["median_us"] = each[each.size() / 2];
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ZSqlOnly)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Iterations(2000)->UseRealTime();

// Times bare system calls with no engine or store. The second argument is a bit mask: 1 takes and
// releases file locks, 2 writes, 3 does both.
void BM_ZSyscalls(benchmark::State& state) {
  const std::filesystem::path f = std::filesystem::temp_directory_path() / "lumicel_bench_z3";
  int fd = open(f.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int shm = open((f.string() + "-shm").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::vector<char> page(4096, 'x');
  off_t at = 0;
  std::vector<double> each;
  // Sets or releases a lock on the single byte at `start`; F_SETLK returns at once instead of
  // waiting for another holder.
  auto lk = [&](short type, off_t start) {
    struct flock l {};
    l.l_type = type; l.l_whence = SEEK_SET; l.l_start = start; l.l_len = 1;
    fcntl(shm, F_SETLK, &l);
  };
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (state.range(1) & 1) {
      lk(F_WRLCK, 124); lk(F_UNLCK, 124); lk(F_RDLCK, 124); lk(F_WRLCK, 120);
    }
    if (state.range(1) & 2) {
      pwrite(fd, page.data(), 24, at); pwrite(fd, page.data(), 4096, at + 24); at += 4120;
      // A pass advances 24 + 4096 = 4120 bytes, so the offset first exceeds 4 MiB (4194304) after
      // 1019 passes, at 4198280, and later passes overwrite the file from its start.
      if (at > (4 << 20)) at = 0;
    }
    if (state.range(1) & 1) { lk(F_UNLCK, 120); lk(F_UNLCK, 124); }
    each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    state.PauseTiming();
    if (state.range(0)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    state.ResumeTiming();
  }
  close(fd); close(shm);
  std::sort(each.begin(), each.end());
  state.counters["median_us"] = each[each.size() / 2];
}
BENCHMARK(BM_ZSyscalls)->ArgsProduct({{0, 1}, {1, 2, 3}})->Iterations(2000)->UseRealTime();
}  // namespace
}  // namespace lumi
