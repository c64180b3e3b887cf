// The kill test: the real game saves results into random slots through its save popups and is
// killed with SIGKILL at a random moment of the save, over and over on the same saves. Afterwards
// every slot holds its old or its new content in all four keys, never a mix, and the store is
// never taken for damaged (which would put every save aside).
//
// The normal test command kills 30 times; scripts/kill-test.sh 500 times. LUMICEL_KILLS and
// LUMICEL_KILL_SEED choose another run; LUMICEL_KILL_REPORT names a file for the figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

#include "app/engine.h"
#include "app/prefs.h"
#include "reliability.h"

namespace lumi {
namespace {

using testing::json;
using testing::SlotRecord;
using Clock = std::chrono::steady_clock;

// The TypeKey folder of a picture key ("남_다정함/서준") as the stored type code.
std::string CodeOfPicture(const std::string& key) {
  static const std::pair<const char*, const char*> kCodes[] = {{"남_귀여움", "10"}, {"남_다정함", "11"},
                                                               {"남_씩씩함", "12"}, {"여_귀여움", "20"},
                                                               {"여_청순함", "21"}, {"여_섹시함", "22"}};
  const std::string folder = key.substr(0, key.find('/'));
  for (auto& [f, c] : kCodes)
    if (folder == f) return c;
  return "";
}

class KillRun {
 public:
  KillRun(uint32_t seed, std::string dir) : rng_(seed), dir_(std::move(dir)) {}

  // The slots as a fresh game process reads them at its start; every problem is recorded.
  std::map<int, std::optional<SlotRecord>> Slots(testing::ProtocolClient& game, const std::string& when) {
    json first = game.Send("dump");
    if (testing::Logged(first, "저장 파일이 손상되어")) problems.push_back(when + ": the store was taken for damaged");
    for (auto& e : testing::fs::directory_iterator(dir_))
      if (e.path().filename().string().find(".damaged-") != std::string::npos)
        problems.push_back(when + ": a file was put aside: " + e.path().filename().string());
    std::vector<std::string> p;
    auto slots = testing::ReadSlots(game.Send("prefs"), p);
    for (auto& s : p) problems.push_back(when + ": " + s);
    return slots;
  }

  // One game process: check the slots against what was there, play a test, choose a slot and
  // type a name, then press the save button and (with `kill_after`) kill the game that long
  // after the press was sent. Returns how long the press took to answer (when not killed).
  std::optional<double> Run(int index, std::optional<double> kill_after) {
    const std::string when = "run " + std::to_string(index);
    testing::ProtocolClient game({"--seed", std::to_string(rng_())}, dir_);
    auto slots = Slots(game, when);
    Compare(slots, when);

    if (std::string e = testing::PlayToResult(game); !e.empty()) {
      problems.push_back(when + ": " + e);
      return std::nullopt;
    }
    const int n = 1 + static_cast<int>(rng_() % slots::kCount);
    const std::string name = "저장" + std::to_string(index);
    for (const std::string& line :
         {std::string("tap @ResultPrint.SaveButton"), "tap @ResultPrint.SaveButton" + std::to_string(n),
          "type @ResultPrint.inputField " + name})
      if (!testing::IsOk(game.Send(line))) {
        problems.push_back(when + ": " + line + " failed");
        return std::nullopt;
      }
    json d = game.Send("dump");
    const json* picture = testing::ByRef(d, "ResultPrint.IdeaImageNow");
    const json* person = testing::ByRef(d, "ResultPrint.IdeaName");
    json stored = game.Send("prefs")["entries"]["선택문제"];
    if (!picture || !person || !(*picture)["sprite"].is_string() || !stored.is_object()) {
      problems.push_back(when + ": the result screen shows no result");
      return std::nullopt;
    }
    SlotRecord fresh{name, stored["value"].get<std::string>(), (*person)["text"].get<std::string>(),
                     CodeOfPicture((*picture)["sprite"].get<std::string>())};
    pending_ = Pending{n, fresh, kill_after.has_value()};

    std::optional<double> took;
    if (kill_after) {
      const auto at =
          Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*kill_after));
      game.Post("tap @ResultPrint.SaveNowButton");
      while (Clock::now() < at) {
      }
      game.Kill();
    } else {
      auto t0 = Clock::now();
      json a = game.Send("tap @ResultPrint.SaveNowButton");
      took = std::chrono::duration<double>(Clock::now() - t0).count();
      if (!testing::IsOk(a)) problems.push_back(when + ": the save answered " + a.dump());
      game.Send("quit");
      game.Wait();
    }
    return took;
  }

  // What the slots hold against what they held: the slot of the last save has its old or its new
  // content, every other slot what it had.
  void Compare(const std::map<int, std::optional<SlotRecord>>& now, const std::string& when) {
    for (int n = 1; n <= slots::kCount; ++n) {
      const auto& was = model_[n];
      const auto& is = now.at(n);
      if (pending_ && pending_->slot == n) {
        const bool old = is == was, fresh = is && *is == pending_->fresh;
        if (!old && !fresh) {
          problems.push_back(when + ": slot " + std::to_string(n) + " holds neither its old nor its new content" +
                             (is ? " (name " + is->name + ", person " + is->person + ")" : " (empty)"));
        } else if (pending_->killed) {
          ++(old ? keptOld : tookNew);
          lastKept = old;
        } else if (!fresh) {
          problems.push_back(when + ": a save that was not killed is not in slot " + std::to_string(n));
        }
        model_[n] = is;
      } else if (is != was) {
        problems.push_back(when + ": slot " + std::to_string(n) + " changed without a save");
        model_[n] = is;
      }
      if (is)
        for (auto& p : testing::SlotProblems(n, *is)) problems.push_back(when + ": " + p);
    }
    pending_.reset();
  }

  void Final() {
    testing::ProtocolClient game({}, dir_);
    Compare(Slots(game, "the end"), "the end");
    game.Send("quit");
    game.Wait();
  }

  std::mt19937 rng_;
  std::vector<std::string> problems;
  int keptOld = 0, tookNew = 0;  // outcomes of the killed saves
  std::optional<bool> lastKept;  // of the latest one

 private:
  std::string dir_;
  std::map<int, std::optional<SlotRecord>> model_;
  struct Pending {
    int slot;
    SlotRecord fresh;
    bool killed;
  };
  std::optional<Pending> pending_;
};

TEST(ReliabilityKill, ASaveKilledAtAnyMomentLeavesEachSlotAllOldOrAllNew) {
  const int kills = static_cast<int>(testing::EnvNumber("LUMICEL_KILLS", 30));
  const uint32_t seed = static_cast<uint32_t>(testing::EnvNumber("LUMICEL_KILL_SEED", 7));
  TempDir data;
  KillRun run(seed, data.path().string());
  auto t0 = Clock::now();

  // The kill falls at a moment drawn evenly from a window after the press is sent. The window
  // starts at the time a save takes to answer and follows the outcomes (shorter after a kill that
  // came too late to keep the old content, longer after one that kept it), so that the moments
  // spread around the commit on any machine: about half before it, half after.
  auto t = run.Run(-1, std::nullopt);
  ASSERT_TRUE(t.has_value()) << ::testing::PrintToString(run.problems);
  double window = *t, least = window, most = window;
  for (int i = 0; i < kills && run.problems.size() < 20; ++i) {
    if (run.lastKept) window *= *run.lastKept ? 1.08 : 0.93;
    least = std::min(least, window), most = std::max(most, window);
    run.Run(i, std::uniform_real_distribution<double>(0, window)(run.rng_));
  }
  run.Final();

  const int kept = run.keptOld, took_new = run.tookNew;
  std::ostringstream figures;
  figures << kills << " saves killed (seed " << seed << ", windows of " << static_cast<int>(least * 1e6) << " to "
          << static_cast<int>(most * 1e6) << " us after the press): " << kept << " left the old content, " << took_new
          << " the new one, " << run.problems.size() << " problems, in "
          << static_cast<int>(std::chrono::duration<double>(Clock::now() - t0).count()) << " s\n";
  std::cout << figures.str();
  if (const char* file = std::getenv("LUMICEL_KILL_REPORT")) std::ofstream(file) << figures.str();

  for (auto& p : run.problems) ADD_FAILURE() << p;
  EXPECT_EQ(kept + took_new, kills);
  // The moments straddle the commit: some kills come before it and some after.
  if (kills >= 30) {
    EXPECT_GT(kept, 0);
    EXPECT_GT(took_new, 0);
  }
}

// The save itself, from a process that does nothing but save: a child of the test writes one
// generation after another into random slots through the game's save function, and is killed
// after a random moment. Every slot must then hold one whole generation, no older than the one
// it held before.
constexpr const char* kCodes[] = {"10", "11", "12", "20", "21", "22"};

SlotRecord Generation(int64_t g) {
  std::vector<std::string> list;
  for (int i = 1; i <= 9; ++i) list.push_back("세대 " + std::to_string(g) + " 문장 " + std::to_string(i));
  return {std::to_string(g), answers::Encode(list), "사람" + std::to_string(g), kCodes[g % 6]};
}

[[noreturn]] void Writer(const std::string& dir, int64_t first, uint32_t seed, int ready) {
  EngineOptions o;
  o.dataDir = dir;
  o.seed = seed;
  Engine engine(o);
  std::string error;
  if (!engine.Init(error)) _exit(3);
  std::mt19937 rng(seed);
  if (write(ready, "r", 1) != 1) _exit(4);
  for (int64_t g = first; g < first + 1000000; ++g) {
    SlotRecord r = Generation(g);
    std::string why;
    int32_t code = std::stoi(r.code);
    if (!slots::Write(1 + static_cast<int>(rng() % slots::kCount), {r.name, r.answers, r.person, code}, why)) _exit(5);
  }
  _exit(0);
}

TEST(ReliabilityKill, AProcessKilledInTheMiddleOfItsSavesLeavesWholeSlots) {
  const int kills = static_cast<int>(testing::EnvNumber("LUMICEL_KILLS", 30));
  const uint32_t seed = static_cast<uint32_t>(testing::EnvNumber("LUMICEL_KILL_SEED", 7));
  TempDir data;
  std::mt19937 rng(seed);
  std::map<int, int64_t> held;  // slot → its generation
  int64_t saves = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const int64_t first = static_cast<int64_t>(k) * 1000000;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      Writer(data.path().string(), first, rng(), ready[1]);
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the writer did not start";
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 5000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;

    PreferenceStore store;
    std::string error;
    ASSERT_TRUE(store.Open(data.path(), error)) << error;
    ASSERT_EQ(store.TakeNotice(), "") << "the store was taken for damaged";
    for (int n = 1; n <= slots::kCount; ++n) {
      const bool has[4] = {store.HasKey(slots::NameKey(n)), store.HasKey(slots::AnswerKey(n)),
                           store.HasKey(slots::PictureNameKey(n)), store.HasKey(slots::TypeCodeKey(n))};
      if (!has[0] && !has[1] && !has[2] && !has[3]) {
        EXPECT_EQ(held.count(n), 0u) << "slot " << n << " lost its content";
        continue;
      }
      ASSERT_TRUE(has[0] && has[1] && has[2] && has[3]) << "slot " << n << " holds some of its keys only";
      SlotRecord is{store.GetString(slots::NameKey(n)), store.GetString(slots::AnswerKey(n)),
                    store.GetString(slots::PictureNameKey(n)), store.GetString(slots::TypeCodeKey(n))};
      const int64_t g = std::stoll(is.name);
      EXPECT_TRUE(is == Generation(g)) << "slot " << n << " mixes generation " << g << " with another";
      EXPECT_GE(g, held.count(n) ? held[n] : 0) << "slot " << n << " went back to an older save";
      held[n] = g;
    }
    int64_t newest = 0;
    for (auto& [n, g] : held) newest = std::max(newest, g);
    if (newest >= first) saves += newest - first + 1;
  }
  std::ostringstream figures;
  figures << kills << " saving processes killed (seed " << seed << "), about " << saves << " saves made in all\n";
  std::cout << figures.str();
  if (const char* file = std::getenv("LUMICEL_KILL_REPORT")) std::ofstream(file, std::ios::app) << figures.str();
}

}  // namespace
}  // namespace lumi
