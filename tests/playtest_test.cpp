// The test screen: the statement banks and their draw, the order of the pairs, the answers and
// their tallies, the result type with its tie rules, the statement panel's pop and the result button.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ad_sdk.h"
#include "app/data_dir.h"
#include "codec/answer_list_codec.h"
#include "engine_fixture.h"
#include "headless/headless.h"
#include "quiz/PlayTest.h"
#include "results/ResultPrint.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// Both paths name the button itself. The statement shown on it is the label of its "/Text" child,
// so readers of the text append that while taps use the bare path.
constexpr const char* kChoice1 = "Canvas/Infor/Statements/Choice1";
constexpr const char* kChoice2 = "Canvas/Infor/Statements/Choice2";

// Taking the lines also empties the recording. A call whose result is dropped therefore discards
// what was logged so far, and the next call returns just the lines logged in between.
std::vector<std::string> Logged(Recording& r) { return r.logs.Take().first; }

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// One sex's banks as the content file has them, with their type codes and log prefixes.
struct Sex {
  bool man;
  std::size_t size;
  // The position in these three arrays is the type number less one, so type 2 of the women is
  // codes[1], 21. The order must match the one Arrays() returns.
  int32_t codes[3];
  const char* banks[3];
  const char* prefixes[3];  // null: female draws log nothing
};
const Sex kMan{true,
               30,
               {10, 11, 12},
               {"CuteBoyQuest", "SharpBoyQuest", "ToughBoyQuest"},
               {"귀요미문제: ", "자상문제: ", "터프문제: "}};
const Sex kWoman{
    false, 28, {20, 21, 22}, {"CuteGirlQuest", "SharpGirlQuest", "SexyGirlQuest"}, {nullptr, nullptr, nullptr}};

// The sex, the panel's width and the result are static members that outlive a scene and an engine.
// Each test sets them before it starts, or what one test left would decide how the next behaves.
class PlayTestScreen : public testing::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The panel grows from this width, and the class keeps the grown value. Without the reset,
    // only the first test of the process would see the panel pop from the start.
    PlayTest::addX() = 0.35f;  // as when the app starts
    ResultPrint::IdeaTypeImage = 0;
    ResultPrint::IdeaAnswers.clear();
  }
  void TearDown() override {
    PlayTest::Man() = false;
    ResultPrint::IdeaTypeImage = 0;
    ResultPrint::IdeaAnswers.clear();
  }

  // Opens the test screen for one sex and runs its first frame (the screen's start).
  PlayTest* Open(bool man, uint32_t seed = 1) {
    // The sex and the seed must be set before the scene loads, because the banks are chosen and
    // drawn by the end of the first frame. The same sex and seed give the same draw.
    PlayTest::Man() = man;
    engine.Seed(seed);
    std::string error;
    // A fatal ASSERT can't be used in a function that returns a value, so failures here are only
    // recorded and callers check the returned pointer for null themselves.
    EXPECT_TRUE(engine.LoadSceneNow("테스트실행", error)) << error;
    Frames(1);
    PlayTest* pt = engine.FindComponent<PlayTest>();
    EXPECT_NE(pt, nullptr);
    return pt;
  }
  std::string Text(const std::string& path) {
    GameObject* o = engine.FindPath(path);
    // A missing object or label gives a text naming the path, so a comparison fails with a
    // readable message instead of a null access.
    return o && o->label ? o->label->text : "<no label at " + path + ">";
  }
  // The bank arrays of one sex: {bank, drawn} for cute, second, third.
  static std::vector<std::pair<std::vector<Quest>*, std::vector<Quest>*>> Arrays(PlayTest& pt, bool man) {
    if (man)
      return {{&pt.CuteBoyQuest, &pt.ExamCuteBoyQuest},
              {&pt.SharpBoyQuest, &pt.ExamSharpBoyQuest},
              {&pt.ToughBoyQuest, &pt.ExamToughBoyQuest}};
    return {{&pt.CuteGirlQuest, &pt.ExamCuteGirlQuest},
            {&pt.SharpGirlQuest, &pt.ExamSharpGirlQuest},
            {&pt.SexyGirlQuest, &pt.ExamSexyGirlQuest}};
  }
  // Plays the nine pairs, choosing the side `pick(k)` for pair k; returns the chosen texts.
  template <typename Pick>
  std::vector<std::string> PlayNine(Pick pick) {
    std::vector<std::string> chosen;
    for (int k = 0; k < 9; ++k) {
      const bool second = pick(k);
      // The text is read before the tap, because the tap replaces both labels with the next pair.
      chosen.push_back(Text(std::string(second ? kChoice2 : kChoice1) + "/Text"));
      Tap(second ? kChoice2 : kChoice1);
    }
    return chosen;
  }
};

nlohmann::json ContentBanks() {
  std::ifstream in(fs::path(LUMICEL_SOURCE_DIR) / "content/text/statements.json");
  // With exceptions off, a missing or malformed file gives a discarded value rather than a throw.
  // The is_object() check in the first test catches that.
  return nlohmann::json::parse(in, nullptr, false);
}

TEST_F(PlayTestScreen, EachSexBuildsItsThreeBanksAndDrawsSixDifferentEntriesOfEach) {
  const nlohmann::json content = ContentBanks();
  ASSERT_TRUE(content.is_object());
  for (const Sex& sex : {kMan, kWoman}) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE((sex.man ? "man, seed " : "woman, seed ") + std::to_string(seed));
      PlayTest* pt = Open(sex.man, seed);
      ASSERT_NE(pt, nullptr);
      // The recording is emptied once per opening, so a line found here belongs to this seed and
      // not to an earlier one.
      const auto logs = Logged(recorded);
      auto arrays = Arrays(*pt, sex.man);
      for (int b = 0; b < 3; ++b) {
        const std::vector<Quest>& bank = *arrays[b].first;
        const std::vector<Quest>& drawn = *arrays[b].second;
        ASSERT_EQ(bank.size(), sex.size) << sex.banks[b];
        ASSERT_EQ(drawn.size(), 6u) << sex.banks[b];
        // Statements are compared by text, since the drawn list holds its own Quest objects. A set
        // swallows repeats, so six drawn entries with one repeated would leave a size of 5.
        std::set<std::string> marked, picked;
        for (std::size_t i = 0; i < bank.size(); ++i) {
          EXPECT_EQ(bank[i].type, sex.codes[b]);
          // The bank keeps the order of the content file, index for index; the draw marks entries
          // without moving them.
          EXPECT_EQ(bank[i].text, content[sex.banks[b]][i].get<std::string>()) << "index " << i;
          if (bank[i].On) marked.insert(bank[i].text);
        }
        for (const Quest& q : drawn) {
          EXPECT_TRUE(q.On);
          EXPECT_EQ(q.type, sex.codes[b]);
          picked.insert(q.text);
          if (sex.prefixes[b]) {
            EXPECT_TRUE(Has(logs, sex.prefixes[b] + q.text)) << q.text;
          }
        }
        EXPECT_EQ(picked.size(), 6u) << "an entry was drawn twice";
        EXPECT_EQ(marked, picked) << "exactly the drawn entries are marked";
      }
      // Opening the screen for one sex leaves the other sex's arrays empty, also when the previous
      // opening in this loop had filled them.
      for (auto& [bank, drawn] : Arrays(*pt, !sex.man)) {
        EXPECT_TRUE(bank->empty());
        EXPECT_TRUE(drawn->empty());
      }
      if (!sex.man) {
        for (const std::string& line : logs)
          for (const char* prefix : kMan.prefixes) EXPECT_NE(line.rfind(prefix, 0), 0u) << line;
      }
    }
  }
}

TEST_F(PlayTestScreen, ARepeatedDrawIsDrawnAgainUntilSixDistinctEntries) {
  // The cute bank meets its first entries again and again; the next bank takes the very next values.
  engine.Rig({4, 4, 4, 0, 4, 29, 0, 0, 1, 2, 3, /* sharp: */ 7, 7, 7, 8, 9, 7, 10, 11, 12});
  PlayTest::Man() = true;
  std::string error;
  ASSERT_TRUE(engine.LoadSceneNow("테스트실행", error)) << error;
  Frames(1);
  EXPECT_TRUE(engine.TakeRigErrors().empty());
  PlayTest* pt = engine.FindComponent<PlayTest>();
  ASSERT_NE(pt, nullptr);
  // Turns the drawn statements back into bank positions in the order of the draw, by matching
  // texts. A text that stood twice in the bank would give two positions for one statement.
  auto indexes = [](const std::vector<Quest>& bank, const std::vector<Quest>& drawn) {
    std::vector<int> out;
    for (const Quest& q : drawn)
      for (std::size_t i = 0; i < bank.size(); ++i)
        if (bank[i].text == q.text) out.push_back(static_cast<int>(i));
    return out;
  };
  // The cute bank uses eleven values: 4, (4, 4), 0, (4), 29, (0, 0), 1, 2, 3, where those in
  // brackets are repeats and are passed over. 29 is the last index of a bank of 30, so both ends
  // can be drawn.
  EXPECT_EQ(indexes(pt->CuteBoyQuest, pt->ExamCuteBoyQuest), (std::vector<int>{4, 0, 29, 1, 2, 3}));
  EXPECT_EQ(indexes(pt->SharpBoyQuest, pt->ExamSharpBoyQuest), (std::vector<int>{7, 8, 9, 10, 11, 12}));
  // The twenty rigged values are used up by the first two banks, so the third draws freely and
  // just its size can be foretold.
  EXPECT_EQ(pt->ExamToughBoyQuest.size(), 6u);
  const auto logs = Logged(recorded);
  EXPECT_EQ(
      std::count_if(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("귀요미문제: ", 0) == 0; }), 6)
      << "one line per drawn statement, none for a repeat";
}

TEST_F(PlayTestScreen, TheEighteenStatementsComeInGroupsOfThreeAndEveryPairMixesTwoTypes) {
  int swapped = 0;
  // With 600 runs the share of swapped orders has a standard deviation of about 0.02, so the
  // tolerance of 0.07 at the end is more than three of them. The seeds are fixed, so a run repeats
  // exactly.
  const int runs = 600;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const bool man = run % 2 == 0;
    PlayTest* pt = Open(man, 1000 + static_cast<uint32_t>(run));
    ASSERT_NE(pt, nullptr);
    const auto logs = Logged(recorded);
    ASSERT_EQ(pt->TatalQuest.size(), 18u);
    // Order holds bank positions, not type codes. Two of the six possible orders are allowed, both
    // with the third bank last.
    const bool order_ok = pt->Order == std::array<int, 3>{0, 1, 2} || pt->Order == std::array<int, 3>{1, 0, 2};
    ASSERT_TRUE(order_ok) << pt->Order[0] << pt->Order[1] << pt->Order[2];
    swapped += pt->Order[0] == 1;
    auto arrays = Arrays(*pt, man);
    // Group i takes the i-th drawn statement of each bank, in the sequence Order gives. With {1,
    // 0, 2}, entries 0, 1 and 2 are the first draws of the second, first and third bank, and entry
    // 3 is the second bank's second draw.
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        ASSERT_EQ(pt->TatalQuest[3 * i + j].text, (*arrays[static_cast<std::size_t>(pt->Order[j])].second)[i].text);
    std::map<int32_t, int> pairs_with;
    // Pairs cut across the groups of three: entries 0-1, 2-3 and 4-5 hold the positions (0,1),
    // (2,0) and (1,2) of their groups. This repeats every three pairs, so neighbours differ in
    // type as long as each group has the same order.
    for (std::size_t k = 0; k < 9; ++k) {
      const Quest& a = pt->TatalQuest[2 * k];
      const Quest& b = pt->TatalQuest[2 * k + 1];
      ASSERT_NE(a.type, b.type) << "pair " << k;
      ++pairs_with[a.type];
      ++pairs_with[b.type];
    }
    // Six statements of a type, with no two in one pair, mean that each type is offered in six of
    // the nine pairs.
    for (auto& [type, n] : pairs_with) EXPECT_EQ(n, 6) << "type " << type;
    EXPECT_EQ(Text(std::string(kChoice1) + "/Text"), pt->TatalQuest[0].text);
    EXPECT_EQ(Text(std::string(kChoice2) + "/Text"), pt->TatalQuest[1].text);
    // The mixed list is logged after its heading: text and type code of each statement.
    auto head = std::find(logs.begin(), logs.end(), "===================믹싱된 총 문제====================");
    ASSERT_NE(head, logs.end());
    // The heading and two lines for each of the 18 statements make 37. The check is fatal because
    // the loop below indexes that far from the heading.
    ASSERT_GE(logs.end() - head, 37);
    for (std::size_t e = 0; e < 18; ++e) {
      EXPECT_EQ(head[static_cast<long>(1 + 2 * e)], "문제: " + pt->TatalQuest[e].text);
      EXPECT_EQ(head[static_cast<long>(2 + 2 * e)], "타입: " + std::to_string(pt->TatalQuest[e].type));
    }
  }
  // The first two types change places in about half of the tests; the third always comes third.
  EXPECT_NEAR(static_cast<double>(swapped) / runs, 0.5, 0.07);
}

TEST_F(PlayTestScreen, NinePicksShowTheProgressAndKeepEveryChosenTextWithItsTally) {
  const std::vector<std::string> progress = {"1번 문제", "2번 문제", "3번 문제", "4번 문제",   "5번 문제",
                                             "6번 문제", "7번 문제", "8번 문제", "마지막 문제"};
  for (const Sex& sex : {kMan, kWoman}) {
    SCOPED_TRACE(sex.man ? "man" : "woman");
    PlayTest* pt = Open(sex.man, 77);
    ASSERT_NE(pt, nullptr);
    // What opening the screen logged and played is dropped, so the counts below come from the nine
    // taps alone.
    Logged(recorded);
    recorded.sounds.Take();
    std::vector<std::string> chosen;
    std::map<int32_t, int> expected_tally;
    std::vector<std::string> expected_lines;
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE("pair " + std::to_string(k + 1));
      EXPECT_EQ(Text("Canvas/Infor/QuestCount"), progress[static_cast<std::size_t>(k)]);
      // While the test runs, count is the index of the pair on show, 0 to 8, and that pair is
      // entries 2 * count and 2 * count + 1 of the mixed list.
      EXPECT_EQ(pt->count, k);
      const std::size_t first = 2 * static_cast<std::size_t>(k);
      ASSERT_EQ(Text(std::string(kChoice1) + "/Text"), pt->TatalQuest[first].text);
      ASSERT_EQ(Text(std::string(kChoice2) + "/Text"), pt->TatalQuest[first + 1].text);
      // True for k = 0, 3 and 6, so the right-hand statement is taken three times and the
      // left-hand one six times.
      const bool second = (k * 7) % 3 == 0;  // a mix of both sides
      const Quest& q = pt->TatalQuest[first + (second ? 1 : 0)];
      chosen.push_back(q.text);
      ++expected_tally[q.type];
      // The last digit is the type without the sex: 11 and 21 both give 1. Both sexes therefore
      // log the same three lines.
      const int32_t n = q.type % 10;
      expected_lines.push_back(n == 0 ? "귀요미선택" : n == 1 ? "자상함선택" : "터프선택");
      Tap(second ? kChoice2 : kChoice1);
      EXPECT_EQ(Clicks(), 1);
    }
    // The ninth answer sets count to 99 instead of 9, which marks the test as finished.
    EXPECT_EQ(pt->count, 99);
    EXPECT_EQ(pt->stringQuest, chosen);
    int sum = 0;
    // Each tally is looked up by the type number it carries, not by its place in the array, so the
    // check holds in whatever order the entries stand. A type that was not chosen is expected at
    // 0.
    for (const TypeCount& t : pt->TypeCountTest) {
      sum += t.Addcount;
      EXPECT_EQ(t.Addcount, expected_tally[sex.codes[t.type - 1]]) << "type " << t.type;
    }
    EXPECT_EQ(sum, 9);
    std::vector<std::string> picked_lines;
    // Other lines are logged among these, such as the sorted tallies after the ninth pick, so only
    // the three choice lines are kept for the comparison.
    for (auto& l : Logged(recorded))
      if (l == "귀요미선택" || l == "자상함선택" || l == "터프선택") picked_lines.push_back(l);
    EXPECT_EQ(picked_lines, expected_lines);
    EXPECT_TRUE(engine.FindPath("Canvas/Result")->activeInHierarchy());
    EXPECT_FALSE(engine.FindPath("Canvas/Infor")->activeInHierarchy());
    const int32_t code = ResultPrint::IdeaTypeImage;
    // Which type wins is left open here, because nine picks can end in a tie that is broken at
    // random. The ResultType tests below settle the rule.
    EXPECT_TRUE(code == sex.codes[0] || code == sex.codes[1] || code == sex.codes[2]) << code;
  }
}

TEST_F(PlayTestScreen, AfterTheNinthAnswerTheAnswerButtonsOnlyClick) {
  PlayTest* pt = Open(true, 5);
  ASSERT_NE(pt, nullptr);
  PlayNine([](int) { return false; });
  // These are copies of the finished state, taken before the extra calls, so that each can be
  // compared afterwards.
  const auto answers = pt->stringQuest;
  const int32_t code = ResultPrint::IdeaTypeImage;
  std::vector<int32_t> tallies;
  for (auto& t : pt->TypeCountTest) tallies.push_back(t.Addcount);
  const std::string q1 = pt->Quest1->text, q2 = pt->Quest2->text, progress = pt->QuestCount->text;
  recorded.sounds.Take();
  Logged(recorded);
  // The hidden buttons cannot be pressed any more; their operations, if reached, only click.
  EXPECT_FALSE(Engine::Pressable(engine.FindPath(kChoice1)));
  // Calling the operations directly goes past the check for a pressable button, so this tests
  // their own guard on a finished test.
  pt->Chice1Button();
  pt->Chice2Button();
  EXPECT_EQ(Clicks(), 2);
  EXPECT_TRUE(Logged(recorded).empty());
  EXPECT_EQ(pt->count, 99);
  EXPECT_EQ(pt->stringQuest, answers);
  std::vector<int32_t> after;
  for (auto& t : pt->TypeCountTest) after.push_back(t.Addcount);
  EXPECT_EQ(after, tallies);
  EXPECT_EQ(ResultPrint::IdeaTypeImage, code);
  EXPECT_EQ(pt->Quest1->text, q1);
  EXPECT_EQ(pt->Quest2->text, q2);
  EXPECT_EQ(pt->QuestCount->text, progress);
}

// Result types: the tallies are set as nine answers would leave them (by type 1, 2, 3).
class ResultType : public PlayTestScreen {
 protected:
  // How often each type number won over `runs` decisions.
  std::map<int, int> Winners(PlayTest& pt, bool man, std::array<int32_t, 3> tally, int runs) {
    // The decision reads the sex at the time of the call, so one open screen serves for both
    // sexes.
    PlayTest::Man() = man;
    std::map<int, int> wins;
    for (int i = 0; i < runs; ++i) {
      // The tallies are written afresh for each decision, each with its type number beside it, so
      // that no round depends on the order the one before left.
      pt.TypeCountTest = {{tally[0], 1}, {tally[1], 2}, {tally[2], 3}};
      pt.ResultImage();
      const int32_t base = man ? 10 : 20;
      // The code is turned back into a type number: 22 for a woman gives 22 - 20 + 1 = 3. A code
      // of the wrong sex would land outside 1 to 3 and fail the comparison.
      ++wins[ResultPrint::IdeaTypeImage - base + 1];
      // Each decision logs three lines, which would pile up to 18,000 over 6000 runs, so the
      // recording is emptied now and then.
      if (i % 500 == 0) recorded.logs.Take();
    }
    return wins;
  }
};

TEST_F(ResultType, ASingleLargestTallyAlwaysWins) {
  PlayTest* pt = Open(true);
  ASSERT_NE(pt, nullptr);
  // Every row adds up to nine answers. {2, 2, 5} has a tie below the top, which must not bring
  // chance into the result.
  struct Case {
    std::array<int32_t, 3> tally;
    int winner;
  } cases[] = {{{5, 3, 1}, 1}, {{1, 3, 5}, 3}, {{3, 5, 1}, 2}, {{0, 0, 9}, 3},
               {{2, 2, 5}, 3}, {{6, 3, 0}, 1}, {{3, 6, 0}, 2}, {{4, 5, 0}, 2}};
  for (const Case& c : cases) {
    for (bool man : {true, false}) {
      // The map must hold one key with all 200 wins, so a single win of another type fails the
      // case.
      auto wins = Winners(*pt, man, c.tally, 200);
      EXPECT_EQ(wins, (std::map<int, int>{{c.winner, 200}}))
          << c.tally[0] << "," << c.tally[1] << "," << c.tally[2] << (man ? " man" : " woman");
    }
  }
}

TEST_F(ResultType, ATieForTheMostIsBrokenEvenlyAmongTheTiedTypesOnly) {
  PlayTest* pt = Open(false);
  ASSERT_NE(pt, nullptr);
  struct Case {
    std::array<int32_t, 3> tally;
    std::vector<int> tied;
  } cases[] = {{{3, 3, 3}, {1, 2, 3}}, {{4, 4, 1}, {1, 2}}, {{4, 1, 4}, {1, 3}}, {{1, 4, 4}, {2, 3}}};
  // Over 6000 runs the standard deviation of a share is below 0.007, so the tolerance of 0.03
  // passes an even split but would fail one of 55 to 45.
  const int runs = 6000;
  for (const Case& c : cases)
    for (bool man : {true, false}) {
      SCOPED_TRACE(std::to_string(c.tally[0]) + "," + std::to_string(c.tally[1]) + "," + std::to_string(c.tally[2]) +
                   (man ? " man" : " woman"));
      auto wins = Winners(*pt, man, c.tally, runs);
      // The size is read before the shares, because wins[t] below adds a missing type to the map
      // with a count of 0.
      EXPECT_EQ(wins.size(), c.tied.size()) << "only the tied types win";
      for (int t : c.tied) EXPECT_NEAR(static_cast<double>(wins[t]) / runs, 1.0 / c.tied.size(), 0.03) << "type " << t;
    }
}

TEST_F(ResultType, TheSortedTalliesAreLoggedFromTheLeastToTheMost) {
  PlayTest* pt = Open(true);
  ASSERT_NE(pt, nullptr);
  struct Case {
    std::array<int32_t, 3> tally;
    // A line gives the tally and then the type number, so a tally of 1 for type 2 comes first in
    // the first case.
    std::vector<std::string> lines;  // equal tallies keep their order
  } cases[] = {{{5, 1, 3}, {"점수1타입2", "점수3타입3", "점수5타입1"}},
               {{3, 3, 3}, {"점수3타입1", "점수3타입2", "점수3타입3"}},
               {{4, 1, 4}, {"점수1타입2", "점수4타입1", "점수4타입3"}},
               {{0, 9, 0}, {"점수0타입1", "점수0타입3", "점수9타입2"}}};
  Logged(recorded);
  for (const Case& c : cases) {
    pt->TypeCountTest = {{c.tally[0], 1}, {c.tally[1], 2}, {c.tally[2], 3}};
    pt->ResultImage();
    // The whole list is compared, so a decision logs these three lines and nothing else.
    EXPECT_EQ(Logged(recorded), c.lines);
  }
}

TEST_F(PlayTestScreen, TheStatementPanelPopsInAfterEachAnswerButOnlyTheFirstTestPopsAtOnce) {
  PlayTest* pt = Open(true);
  ASSERT_NE(pt, nullptr);
  // The reference belongs to this scene. After the second opening at the end, the panel is looked
  // up again instead.
  RectTransform& panel = engine.FindPath("Canvas/Infor/Statements")->transform;
  // Frames until the panel is at full width, counting the one already run; the width grows on each.
  auto frames_to_full = [&](float first_width) {
    // The width grows by 0.05 a frame. From 0.45 it takes eleven more frames to reach 1, which
    // with the one already run makes 12; from 0.40 it takes twelve more, which makes 13.
    int n = 1;
    float last = panel.localScale.x;
    EXPECT_NEAR(last, first_width, 1e-5f);
    // The limit of 100 frames ends the loop if the panel stops growing; the frame count then fails
    // the test.
    while (panel.localScale.x < 1 && n < 100) {
      Frames(1);
      ++n;
      EXPECT_GT(panel.localScale.x, last);
      last = panel.localScale.x;
    }
    return n;
  };
  // The screen's first frame grows it twice: at the start and in the frame's own call.
  EXPECT_EQ(frames_to_full(0.45f), 12);
  // The comparison is exact, so the last step must end at 1 and not a rounding error beside it.
  EXPECT_EQ(panel.localScale, (Vec3{1, 1, 1}));
  Tap(kChoice1);                        // the answer's frame grows it once already
  EXPECT_EQ(frames_to_full(0.4f), 13);  // about 0.22 s at 60 frames a second
  Frames(5);
  EXPECT_EQ(panel.localScale, (Vec3{1, 1, 1}));
  // The width is kept by the class: the next test starts at full width.
  Open(false);
  EXPECT_EQ(engine.FindPath("Canvas/Infor/Statements")->transform.localScale, (Vec3{1, 1, 1}));
}

TEST_F(PlayTestScreen, TheResultButtonNeedsTheNetworkThenStoresTheAnswersAndMovesOn) {
  // An older answer is put in the store first, so that a press without the network can be seen to
  // leave it as it was.
  engine.prefs().SetString("선택문제", "지난 답");
  PlayTest* pt = Open(true, 11);
  ASSERT_NE(pt, nullptr);
  Frames(40);  // the full-screen ad has loaded
  const auto first = PlayNine([](int k) { return k % 2 == 1; });
  // The ninth pick keeps the answers beside the result, before anything reaches the store.
  EXPECT_EQ(answers::Decode(ResultPrint::IdeaAnswers), std::optional(first));
  Label* notice = pt->netOn2;
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->enabled);
  recorded.sounds.Take();
  recorded.adCalls.Take();

  engine.SetOffline(true);
  // The second press shows that the notice stays on rather than being switched back off, and that
  // repeated presses still change nothing.
  for (int press = 0; press < 2; ++press) {
    Tap("Canvas/Result/ResultButton");
    EXPECT_EQ(Clicks(), 1);
    EXPECT_TRUE(notice->enabled);
    EXPECT_EQ(engine.SceneName(), "테스트실행");
    EXPECT_EQ(engine.prefs().GetString("선택문제"), "지난 답");
    EXPECT_EQ(pt->count, 99);
    EXPECT_TRUE(recorded.adCalls.Take().first.empty());
  }

  engine.SetOffline(false);
  Tap("Canvas/Result/ResultButton");
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(engine.SceneName(), "결과보기");
  // The stored string is decoded and compared as a list, so the test depends on the nine texts and
  // their order, not on how they are encoded.
  auto stored = answers::Decode(engine.prefs().GetString("선택문제"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, first);
  auto ads = recorded.adCalls.Take().first;
  EXPECT_TRUE(std::any_of(ads.begin(), ads.end(), [](const std::string& a) {
    return a.find("show") != std::string::npos && a.find("interstitial") != std::string::npos;
  })) << ::testing::PrintToString(ads);
  EXPECT_TRUE(engine.ads().InterstitialShowing());
  engine.ads().CloseInterstitial();

  // A second finished test replaces the stored answers.
  pt = Open(false, 12);
  // The first pointer went with the scene that was left, so the component is fetched again for the
  // second test.
  ASSERT_NE(pt, nullptr);
  const auto second = PlayNine([](int k) { return k % 3 == 0; });
  Tap("Canvas/Result/ResultButton");
  EXPECT_EQ(engine.SceneName(), "결과보기");
  stored = answers::Decode(engine.prefs().GetString("선택문제"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, second);
  // The codes 20 to 22 are the female ones, so the result of the first, male test has been
  // replaced too.
  EXPECT_GE(ResultPrint::IdeaTypeImage, 20);
  EXPECT_LE(ResultPrint::IdeaTypeImage, 22);
}

TEST_F(PlayTestScreen, TheHomePopupOffersTheMainMenuOrGoesAwayAgain) {
  ASSERT_NE(Open(true), nullptr);
  recorded.sounds.Take();
  // The object is found while it is still hidden, and the pointer serves until the scene changes
  // at the last tap.
  GameObject* pop = engine.FindPath("Canvas/MainPop");
  EXPECT_FALSE(pop->activeInHierarchy());
  Tap("Canvas/HomeButton");
  EXPECT_TRUE(pop->activeInHierarchy());
  // Its backdrop takes presses meant for the statements below it.
  EXPECT_EQ(engine.HitTest({360, 600}), pop);
  Tap("Canvas/MainPop/Card/CloseButton");
  EXPECT_FALSE(pop->activeInHierarchy());
  EXPECT_EQ(engine.SceneName(), "테스트실행");
  Tap("Canvas/HomeButton");
  Tap("Canvas/MainPop/Card/MainGoButton");
  EXPECT_EQ(engine.SceneName(), "메인화면");
  // Four taps were made since the sounds were emptied: home, close, home and main menu. The click
  // of the last one counts although its scene is gone.
  EXPECT_EQ(Clicks(), 4);
}

// A test whose statement content is missing or damaged: empty banks, a log line, no crash.
TEST(PlayTestContent, MissingOrDamagedStatementsLeaveTheBanksEmpty) {
  nlohmann::json short_bank = ContentBanks();
  // One entry fewer leaves 29 of 30. The bank's size has to match exactly, so the whole bank is
  // dropped rather than used short.
  short_bank["CuteBoyQuest"].erase(short_bank["CuteBoyQuest"].size() - 1);
  nlohmann::json empty_text = ContentBanks();
  // A single empty text drops its whole bank in the same way, which leaves 6 + 6 = 12 statements
  // from the other two.
  empty_text["SharpBoyQuest"][3] = "";
  struct Case {
    const char* name;
    std::string file;  // empty: no statement file at all
    const char* logged;
    std::size_t statements;  // in the mixed list
  } cases[] = {
      {"missing", "", "문장 파일이 없습니다", 0},
      {"not JSON", "{\"CuteBoyQuest\": [", "JSON 형식이 아닙니다", 0},
      {"not an object", "[1, 2, 3]", "묶음 이름별 목록이 아닙니다", 0},
      // The other two banks still give their statements; the test then cannot be finished.
      {"a bank one short", short_bank.dump(), "CuteBoyQuest", 12},
      {"an empty statement", empty_text.dump(), "SharpBoyQuest", 12},
  };
  const fs::path source = LUMICEL_SOURCE_DIR;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a content root of its own with the real settings, scene and images, so the
    // statement file is the one thing that differs.
    TempDir root;
    fs::create_directories(root.path() / "scenes");
    fs::create_directories(root.path() / "text");
    fs::copy_file(source / "content/settings.json", root.path() / "settings.json");
    fs::copy_file(source / "content/scenes/테스트실행.json", root.path() / "scenes/테스트실행.json");
    fs::copy(source / "content/images", root.path() / "images", fs::copy_options::recursive);
    if (!c.file.empty()) std::ofstream(root.path() / "text/statements.json") << c.file;
    EngineOptions options = testing::TestOptions();
    options.contentRoots = {root.path(), LUMICEL_GEN_DIR};
    // The content roots are fixed when the engine is made, so each case needs a new one. It is
    // declared after the directory and so is destroyed before it.
    Engine engine(options);
    // Recording begins before Init, so a complaint about the content is caught whether it is
    // logged there or when the scene loads.
    testing::Recorded recorded(engine);
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    // The damaged banks are both male ones, so the test has to be opened for a man to meet them.
    PlayTest::Man() = true;
    ASSERT_TRUE(engine.LoadSceneNow("테스트실행", error)) << error;
    engine.Tick();
    PlayTest* pt = engine.FindComponent<PlayTest>();
    ASSERT_NE(pt, nullptr);
    auto logs = recorded.logs.Take().first;
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [&](const std::string& l) {
      return l.find(c.logged) != std::string::npos;
    })) << ::testing::PrintToString(logs);
    EXPECT_EQ(pt->TatalQuest.size(), c.statements);
    if (c.statements == 0) {
      EXPECT_TRUE(pt->CuteBoyQuest.empty());
      EXPECT_TRUE(pt->ExamCuteBoyQuest.empty());
      EXPECT_EQ(pt->Quest1->text, "");
    }
    // Every pair that has statements can be answered; past them a press keeps nothing.
    for (int press = 0; press < 9; ++press) {
      engine.QueueClick(engine.FindPath(kChoice1));
      engine.Tick();
    }
    // Twelve statements make six pairs, so the last three of the nine presses add nothing. With no
    // statements, all nine add nothing.
    EXPECT_EQ(pt->stringQuest.size(), c.statements / 2);
    // Here count stops at the number of answered pairs, 6 or 0, and does not reach the 99 of a
    // finished test, so the result panel stays hidden.
    EXPECT_EQ(pt->count, static_cast<int32_t>(c.statements / 2));
    EXPECT_FALSE(engine.FindPath("Canvas/Result")->activeInHierarchy());
  }
  // This test has no fixture to tidy up after it, so it puts the static sex back itself for the
  // tests that follow.
  PlayTest::Man() = false;
}

}  // namespace
}  // namespace lumi
