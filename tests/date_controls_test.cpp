// The date's back, skip and auto: back gives every earlier beat as it was (screen, state, history)
// and the date goes on from there; skip runs through what was read before and stops where the
// player must look; auto presses after the reading time and stops at a choice; and a date played
// with them reaches the same grade as the same presses played plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's count of the bytes allocated now (its runtime has it; not every compiler
// ships the header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "date/DateControls.h"
#include "date/DateHistory.h"
#include "date_fixture.h"

namespace lumi {
namespace {

using testing::Seen;

// Bytes the process holds on the heap now (the sanitizer's own count under AddressSanitizer).
std::size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

bool Same(const Seen& a, const Seen& b) {
  return a.scene == b.scene && a.next == b.next && a.narr == b.narr && a.talk == b.talk && a.talkShown == b.talkShown &&
         a.labels == b.labels && a.place == b.place && a.background == b.background;
}

class Controls : public testing::DateTest {
 protected:
  DateControls* dc() { return engine.FindComponent<DateControls>(); }
  std::size_t Lines() { return DateHistory::Lines().size(); }
  void Fresh() {
    engine.Seed(11);
    Open();
  }
  // One step of a plain walk: the first button of a panel, the result control, or next.
  void Step() {
    if (GameObject* p = OpenPanel())
      Tap(p->Path() + "/Button1");
    else if (dm->Result->activeInHierarchy())
      Tap("Canvas/GameView/Result");
    else
      Press();
  }
  // Settles, then runs frames until the date waits at a beat (no timed sequence under way) and the
  // controls have taken it.
  void AtBeat() {
    Settle();
    for (int i = 0; i < 240 && !dm->AtBeat() && !dm->EndButton->activeInHierarchy(); ++i) engine.Tick();
    ASSERT_TRUE(dm->AtBeat() || dm->EndButton->activeInHierarchy()) << Scene() << " " << Next();
    engine.Tick();  // the controls take the beat the date has just stored
  }
  // Plays a date to its end; `at_input` runs at every input point and says how many frames it
  // used there (20 pass in all, so that every walk runs the same frames).
  std::string Walk(const std::function<int()>& at_input = {}) {
    for (int i = 0; i < 400; ++i) {
      Settle();
      if (HasFatalFailure()) return "";
      if (dm->EndButton->activeInHierarchy()) return dm->ResultText->text;
      const int used = at_input ? at_input() : 0;
      for (int f = used; f < 20; ++f) engine.Tick();
      Step();
      if (HasFatalFailure()) return "";
    }
    ADD_FAILURE() << "the date did not end";
    return "";
  }
};

TEST_F(Controls, BackGivesEveryEarlierBeatAsItWasUpToTheStart) {
  Fresh();
  struct Mark {
    Seen seen;
    std::vector<uint8_t> state;
    std::size_t lines;
  };
  std::vector<Mark> marks;
  for (int i = 0; i < 40; ++i) {
    Settle();
    ASSERT_FALSE(HasFatalFailure());
    if (dm->EndButton->activeInHierarchy()) break;
    marks.push_back({Look(), date::EncodeState(dm->State()), Lines()});
    Step();
  }
  Settle();
  ASSERT_GE(marks.size(), 30u);
  // Back through every beat, by key and by button in turn, to the first; then no further.
  for (std::size_t i = marks.size(); i-- > 0;) {
    if (i % 2)
      ASSERT_EQ(Run("key backspace"), nlohmann::json({{"ok", true}}));
    else
      Tap("Canvas/BackButton");
    Settle();
    ASSERT_FALSE(HasFatalFailure());
    const Mark& m = marks[i];
    EXPECT_TRUE(Same(Look(), m.seen)) << "beat " << i << ": " << Scene() << " " << Next() << " " << Narr();
    const auto was = date::DecodeState(m.state.data(), m.state.size());
    ASSERT_TRUE(was);
    date::DateState now = dm->State();
    // The ringing phone's pulse runs on over its beats, frame by frame.
    if (now.screen.shown & date::DateScreen::kRectPhoneOn) {
      now.count = was->count;
      now.addS = was->addS;
    }
    EXPECT_TRUE(now == *was) << "beat " << i;
    EXPECT_EQ(Lines(), m.lines) << "beat " << i;
  }
  EXPECT_EQ(dc()->depth(), 0u);
  Tap("Canvas/BackButton");
  Settle();
  EXPECT_TRUE(Same(Look(), marks[0].seen));
  // And on from the start the date is the same as the first time.
  for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
    Step();
    Settle();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(Same(Look(), marks[i + 1].seen)) << "beat " << i + 1;
    EXPECT_EQ(Lines(), marks[i + 1].lines) << "beat " << i + 1;
  }
}

TEST_F(Controls, AChoiceTakenAgainGoesOnFromThereAndTheResumeRecordFollows) {
  Fresh();
  for (int i = 0; i < 60 && !OpenPanel(); ++i) {
    Settle();
    if (!OpenPanel()) Press();
  }
  Settle();
  ASSERT_NE(OpenPanel(), nullptr);
  const std::vector<std::string> labels = PanelLabels();
  ASSERT_GE(labels.size(), 2u);
  Pick(labels[0]);
  Settle();
  const std::string first = Narr() + "|" + Talk();
  Tap("Canvas/BackButton");
  Settle();
  ASSERT_NE(OpenPanel(), nullptr) << "the panel opens again";
  EXPECT_EQ(PanelLabels(), labels);
  EXPECT_EQ(PlayerPrefs::GetString(DateManager::kResumeKey), date::EncodeStateText(dm->State()));
  Pick(labels[1]);
  Settle();
  EXPECT_NE(Narr() + "|" + Talk(), first);
}

TEST_F(Controls, TheSameGradeWithBackSkipAndAutoAsPlayedPlainly) {
  Fresh();
  const std::string plain = Walk();
  ASSERT_FALSE(plain.empty());
  const int plainAds = adsClosed;
  adsClosed = 0;
  // A second date of the same draws: at every input point back and forward again, and skip and
  // auto switched on and off (neither can press within the frames given).
  Fresh();
  int n = 0;
  const std::string controlled = Walk([&] {
    ++n;
    if (n % 3 == 0) {
      Tap("Canvas/BackButton");
      Settle();
      Step();
      Settle();
      return 20;  // the frames of this point were spent
    }
    if (n % 3 == 1) {
      Tap("Canvas/AutoButton");
      engine.Tick();
      Tap("Canvas/AutoButton");
    }
    return 2;
  });
  EXPECT_EQ(controlled, plain);
  // A finished date stays finished: back does nothing and the resume record stays gone.
  EXPECT_FALSE(Shown("Canvas/BackButton"));
  const std::string ended = Narr();
  ASSERT_EQ(Run("key backspace"), nlohmann::json({{"ok", true}}));
  Frames(5);
  EXPECT_TRUE(dm->EndButton->activeInHierarchy());
  EXPECT_EQ(Narr(), ended);
  EXPECT_FALSE(PlayerPrefs::HasKey(DateManager::kResumeKey));
  EXPECT_EQ(adsClosed, plainAds) << "no advertisement again on the way back";
}

TEST_F(Controls, SkipRunsThroughWhatWasReadAndStopsWhereThePlayerMustLook) {
  // Nothing read yet: skip stops at once, at the first line.
  Fresh();
  Settle();
  const int first = Next();
  Tap("Canvas/SkipButton");
  Frames(30);
  EXPECT_EQ(Next(), first);
  EXPECT_FALSE(dc()->skipping());
  // A date played up to its first choice; the next date skips to that choice.
  int beats = 0;
  while (!OpenPanel() && beats < 60) {
    Press();
    Settle();
    ++beats;
  }
  ASSERT_NE(OpenPanel(), nullptr);
  const std::vector<std::string> labels = PanelLabels();
  // The lines read are in the store while the date goes on, each written with the beat after it
  // (the last one with the next beat, or when the screen goes).
  EXPECT_EQ(DateControls::DecodeSeen(PlayerPrefs::GetString(DateControls::kSeenKey)).size(),
            static_cast<std::size_t>(beats - 1));
  Fresh();
  Settle();
  ASSERT_EQ(Run("key s"), nlohmann::json({{"ok", true}}));
  int frames = 0;
  while (!OpenPanel() && frames < 2000) {
    engine.Tick();
    ++frames;
  }
  EXPECT_EQ(PanelLabels(), labels);
  EXPECT_FALSE(dc()->skipping()) << "skip stops at the choice";
  // Ten beats a second at least (60 frames a second).
  EXPECT_LE(frames, beats * 6) << beats << " beats";
  // Past the choice nothing was read: skip stops at the line after it.
  Pick(labels[0]);
  Settle();
  const int after = Next();
  Tap("Canvas/SkipButton");
  Frames(30);
  EXPECT_EQ(Next(), after);
  // With the setting, lines never read are skipped too, up to the next choice.
  PlayerPrefs::SetInt(DateControls::kSkipUnreadKey, 1);
  Fresh();
  Settle();
  ASSERT_EQ(Run("key ctrl down"), nlohmann::json({{"ok", true}}));
  for (int i = 0; i < 2000 && !OpenPanel(); ++i) engine.Tick();
  EXPECT_EQ(PanelLabels(), labels);
  ASSERT_EQ(Run("key ctrl up"), nlohmann::json({{"ok", true}}));
}

TEST_F(Controls, AutoPressesAfterTheReadingTimeAndStopsAtAChoice) {
  struct Case {
    int pace;
    float scale;
  };
  for (const Case& c : {Case{0, 1.5f}, Case{1, 1.0f}, Case{2, 0.6f}}) {
    PlayerPrefs::SetInt(DateControls::kAutoPaceKey, c.pace);
    Fresh();
    Settle();
    const int step = Next();
    const float wait = DateControls::ReadingTime(Narr(), Talk(), c.pace);
    EXPECT_FLOAT_EQ(DateControls::ReadingTime("가나다", "ab", c.pace), (1.5f + 0.25f) * c.scale);
    ASSERT_EQ(Run("key a"), nlohmann::json({{"ok", true}}));
    const int frames = static_cast<int>(wait * 60);
    Frames(frames - 3);
    EXPECT_EQ(Next(), step) << "pace " << c.pace << ": not before the reading time";
    Frames(8);
    EXPECT_NE(Next(), step) << "pace " << c.pace;
  }
  // On to the first choice, where auto stops.
  for (int i = 0; i < 20000 && !OpenPanel(); ++i) engine.Tick();
  ASSERT_NE(OpenPanel(), nullptr);
  EXPECT_FALSE(dc()->autoOn());
}

// Empties the recordings of what the engine played, logged and loaded, the test's own and the one
// the headless session dumps, as a front-end reading them does (each is bounded, and grows up to
// its bound in a test that never reads it).
void Drain(Recording& e, HeadlessSession& session) {
  (void)session.Dump();
  (void)e.sounds.Take();
  (void)e.logs.Take();
  (void)e.adCalls.Take();
  (void)e.loads.Take();
  (void)e.notices.Take();
  (void)e.urls.Take();
  (void)e.shares.Take();
}

// Long play with back at every beat: the same date (same draws, same presses) five times in one
// engine, over 500 beats in all, each gone back from and reached again. The back stack holds one state of
// at most 4 KiB a beat gone through and no more, and the heap does not grow from date to date.
// The allocator's free lists and the program's warm caches put a single beat's figure several KiB
// above or below the same beat of another date (by how long the program's own paths are, too), and
// that offset holds through a date, so a leak is told by how the dates after the second stand to
// it: the median over their beats of the growth, which a leak of 32 bytes a back lifts past its
// bound by the last date; any beat is held to a looser bound against the second date.
TEST_F(Controls, MemoryStaysFlatOverLongDatesWithBackAtEveryBeat) {
  constexpr int kDates = 5;
  constexpr long kMedianSlack = 2 * 1024, kWorstSlack = 16 * 1024;
  std::vector<std::vector<std::size_t>> heap(kDates);
  for (auto& h : heap) h.reserve(400);  // the figures taken do not count in them
  int backs = 0;
  // The engine's log keeps its last lines: full from the start, it holds as much in every date.
  for (std::size_t i = 0; i < DebugLog::kRingSize; ++i) engine.log().Write(std::string(48, 'x'));
  for (int d = 0; d < kDates; ++d) {
    Fresh();
    std::size_t steps = 0;
    for (int i = 0; i < 400; ++i) {
      AtBeat();
      ASSERT_FALSE(HasFatalFailure());
      if (dm->EndButton->activeInHierarchy()) break;
      Drain(recorded, session);
      heap[d].push_back(HeapBytes());
      const std::size_t depth = dc()->depth(), lines = Lines();
      ASSERT_LE(depth, std::min(steps, DateControls::kBackDepth)) << "date " << d << ", beat " << i;
      ASSERT_LE(dc()->storedBytes(), (depth + 1) * 4096) << "date " << d << ", beat " << i;
      if (depth > 0) {
        Tap("Canvas/BackButton");
        Settle();
        ASSERT_EQ(dc()->depth(), depth - 1);
        Step();  // the same press again, to the same beat
        AtBeat();
        ASSERT_EQ(dc()->depth(), depth);
        ASSERT_EQ(Lines(), lines) << "the history is cut back and written again, not doubled " << Scene() << " "
                                  << Next() << " date " << d << " beat " << i;
        ++backs;
      }
      Step();
      ++steps;
    }
    ASSERT_TRUE(dm->EndButton->activeInHierarchy()) << "date " << d << " did not end";
    ASSERT_EQ(heap[d].size(), heap[0].size()) << "the same date each time";
  }
  EXPECT_GE(backs, 400);
  auto growth = [&](int from, int to) {
    std::vector<long> g;
    for (std::size_t i = 0; i < heap[to].size(); ++i)
      g.push_back(static_cast<long>(heap[to][i]) - static_cast<long>(heap[from][i]));
    return g;
  };
  for (int d = 2; d < kDates; ++d) {
    const std::vector<long> g = growth(1, d);
    const auto worst = std::max_element(g.begin(), g.end());
    EXPECT_LE(*worst, kWorstSlack) << "the heap grew by " << *worst << " bytes by beat " << (worst - g.begin())
                                   << " of date " << d;
  }
  std::vector<long> late = growth(2, kDates - 1);
  std::nth_element(late.begin(), late.begin() + static_cast<long>(late.size() / 2), late.end());
  EXPECT_LE(late[late.size() / 2], kMedianSlack)
      << "the heap grew by a median of " << late[late.size() / 2] << " bytes a beat from date 2 to the last";
}

TEST_F(Controls, TheReadSetIsStoredCompactlyAndAnythingElseReadsAsNothingRead) {
  const std::vector<uint32_t> set = {1, 7, 0xDEADBEEF};
  EXPECT_EQ(DateControls::DecodeSeen(DateControls::EncodeSeen(set)), set);
  EXPECT_EQ(DateControls::EncodeSeen(set).size(), 16u);  // 12 bytes
  for (const char* bad : {"", "@@@@", "AAA="}) EXPECT_TRUE(DateControls::DecodeSeen(bad).empty()) << bad;
  EXPECT_NE(DateControls::LineHash("a/1", "b"), DateControls::LineHash("a/1b", ""));
}

}  // namespace
}  // namespace lumi

namespace lumi {
namespace {

// The settings popup's switches for the date: each press writes its key in the form the date
// reads, and the next date goes by it: auto waits the pace's reading time, and skip passes a
// line never read only while the switch is on.
TEST_F(Controls, TheSettingsSwitchesWriteTheKeysTheDateGoesBy) {
  const std::string card = "Canvas/SettingPopUp/Card/";
  struct Case {
    const char* button;
    const char* key;
    int stored;
    int pace;         // the pace auto goes by
    bool skipUnread;  // whether skip passes the first line, never read
  } cases[] = {
      {"AutoPace/Fast", DateControls::kAutoPaceKey, 2, 2, false},
      {"AutoPace/Slow", DateControls::kAutoPaceKey, 0, 0, false},
      {"SkipUnreadSwitch", DateControls::kSkipUnreadKey, 1, 0, true},
      {"AutoPace/Normal", DateControls::kAutoPaceKey, 1, 1, true},
      {"SkipUnreadSwitch", DateControls::kSkipUnreadKey, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    LoadNow("메인화면");
    Frames(1);
    if (Active("Canvas/DateResume/ResumePopUp")) Tap("Canvas/DateResume/ResumePopUp/Card/DiscardButton");
    if (Active("Canvas/NewAppPopUp")) Tap("Canvas/NewAppPopUp/Card/CloseButton");
    engine.prefs().DeleteKey(DateControls::kSeenKey);  // nothing read before
    Tap("Canvas/SettingButton");
    Tap(card + c.button);
    EXPECT_EQ(engine.prefs().GetInt(c.key, -1), c.stored);
    EXPECT_EQ(At(card + "SkipUnreadSwitch/State")->label->text, c.skipUnread ? "켜짐" : "꺼짐");

    Fresh();
    Settle();
    const int first = Next();
    Tap("Canvas/SkipButton");
    Frames(30);
    if (c.skipUnread)
      EXPECT_NE(Next(), first) << "skip passes the line never read";
    else
      EXPECT_EQ(Next(), first) << "skip stops at the line never read";
    if (dc()->skipping()) Tap("Canvas/SkipButton");

    Fresh();
    Settle();
    const int step = Next();
    const int frames = static_cast<int>(DateControls::ReadingTime(Narr(), Talk(), c.pace) * 60);
    Tap("Canvas/AutoButton");
    Frames(frames - 3);
    EXPECT_EQ(Next(), step) << "not before the reading time of pace " << c.pace;
    Frames(8);
    EXPECT_NE(Next(), step) << "pace " << c.pace;
  }
}

}  // namespace
}  // namespace lumi
