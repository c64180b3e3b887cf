// The way through the ideal-type test: main menu → explanation → test run → result screen,
// the home buttons on the way, and a whole test played through the headless protocol.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "codec/answer_list_codec.h"
#include "engine_fixture.h"
#include "headless/headless.h"
#include "protocol_client.h"
#include "quiz/PlayTest.h"
#include "shell/ButtonManager.h"

namespace lumi {
namespace {

using json = nlohmann::json;

class TestFlow : public testing::SceneTest {
 protected:
  void TearDown() override { PlayTest::Man() = false; }
  void Open(const std::string& scene) {
    LoadNow(scene);
    Frames(1);
    recorded.sounds.Take();
  }
};

TEST_F(TestFlow, TheStartButtonChecksTheNetworkWithoutAClick) {
  Open("메인화면");
  Label* notice = engine.FindComponent<ButtonManager>()->netOn;
  ASSERT_NE(notice, nullptr);
  EXPECT_FALSE(notice->enabled);
  engine.SetOffline(true);
  Tap("Canvas/StartButton");
  EXPECT_TRUE(notice->enabled);
  EXPECT_EQ(engine.SceneName(), "메인화면");
  Tap("Canvas/StartButton");  // checked again on every press
  EXPECT_TRUE(notice->enabled);
  EXPECT_EQ(engine.SceneName(), "메인화면");
  engine.SetOffline(false);
  Tap("Canvas/StartButton");
  EXPECT_EQ(engine.SceneName(), "테스트설명");
  EXPECT_EQ(Clicks(), 0);
}

TEST_F(TestFlow, ThePartnerSexButtonsChooseTheBanksOfTheTest) {
  struct Case {
    const char* button;
    bool man;
  } cases[] = {{"Canvas/WomanButton", false}, {"Canvas/ManButton", true}, {"Canvas/WomanButton", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Open("테스트설명");
    PlayTest::Man() = !c.man;
    Tap(c.button);
    EXPECT_EQ(PlayTest::Man(), c.man);
    EXPECT_EQ(Clicks(), 1);
    ASSERT_EQ(engine.SceneName(), "테스트실행");
    Frames(1);
    PlayTest* pt = engine.FindComponent<PlayTest>();
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->ExamCuteBoyQuest.size(), c.man ? 6u : 0u);
    EXPECT_EQ(pt->ExamCuteGirlQuest.size(), c.man ? 0u : 6u);
    ASSERT_EQ(pt->TatalQuest.size(), 18u);
    for (const Quest& q : pt->TatalQuest) EXPECT_EQ(q.type / 10, c.man ? 1 : 2);
  }
}

TEST_F(TestFlow, HomeButtonsLeadToTheMainMenuWithAClick) {
  for (const char* scene : {"테스트설명", "결과보기"}) {
    SCOPED_TRACE(scene);
    Open(scene);
    Tap("Canvas/HomeButton");
    EXPECT_EQ(engine.SceneName(), "메인화면");
    EXPECT_EQ(Clicks(), 1);
  }
}

// --- the whole test through the game's own process

std::string TextOf(const json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o["text"].is_string() ? o["text"].get<std::string>() : "";
  ADD_FAILURE() << "no object " << path;
  return "";
}
const json& ObjectOf(const json& dump, const std::string& path) {
  static const json none;
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o;
  ADD_FAILURE() << "no object " << path;
  return none;
}
bool Logged(const json& dump, const std::string& line) {
  for (auto& l : dump["log"])
    if (l == line) return true;
  return false;
}
int Clicks(const json& dump) {
  int n = 0;
  for (auto& s : dump["sounds"]) n += s["clip"] == "sfx/button";
  return n;
}

const json kOk = {{"ok", true}};

TEST(TestFlowHeadless, AWholeTestFromTheMainMenuToTheResultScreen) {
  testing::ProtocolClient game({"--seed", "2024"});
  ASSERT_EQ(game.Send("frames 40"), kOk);                  // the full-screen ad loads meanwhile
  ASSERT_EQ(game.Send("tap @TextMove.MenuPopOff2"), kOk);  // a first run opens the new-app popup
  ASSERT_EQ(game.Send("dump")["scene"], "메인화면");

  ASSERT_EQ(game.Send("tap @ButtonManager.StartButton"), kOk);
  json d = game.Send("dump");
  ASSERT_EQ(d["scene"], "테스트설명");
  EXPECT_EQ(Clicks(d), 0);

  ASSERT_EQ(game.Send("tap @ButtonManager.QuestionButton1"), kOk);
  ASSERT_EQ(game.Send("frames 1"), kOk);  // the test screen starts
  d = game.Send("dump");
  ASSERT_EQ(d["scene"], "테스트실행");
  EXPECT_EQ(Clicks(d), 1);

  // The log lists the mixed statements with their type codes.
  std::map<std::string, int> type_of;
  const auto& log = d["log"];
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    const std::string a = log[i], b = log[i + 1];
    if (a.rfind("문제: ", 0) == 0 && b.rfind("타입: ", 0) == 0)
      type_of[a.substr(std::string("문제: ").size())] = std::stoi(b.substr(std::string("타입: ").size()));
  }
  ASSERT_EQ(type_of.size(), 18u);

  // Pick the cute man whenever he is offered, else the affectionate one: tallies 6, 3, 0.
  const std::string q1 = "Canvas/Infor/Statements/Choice1/Text", q2 = "Canvas/Infor/Statements/Choice2/Text";
  std::vector<std::string> chosen;
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE("pair " + std::to_string(k + 1));
    EXPECT_EQ(TextOf(d, "Canvas/Infor/QuestCount"), k == 8 ? "마지막 문제" : std::to_string(k + 1) + "번 문제");
    const std::string a = TextOf(d, q1), b = TextOf(d, q2);
    ASSERT_TRUE(type_of.count(a) && type_of.count(b));
    ASSERT_NE(type_of[a], type_of[b]);
    const bool second = type_of[b] == 10 || (type_of[a] != 10 && type_of[b] == 11);
    chosen.push_back(second ? b : a);
    ASSERT_EQ(game.Send(second ? "tap @PlayTest.Chice2Button" : "tap @PlayTest.Chice1Button"), kOk);
    d = game.Send("dump");
    EXPECT_EQ(Clicks(d), 1);
  }
  EXPECT_TRUE(ObjectOf(d, "Canvas/Result")["active"].get<bool>());
  EXPECT_FALSE(ObjectOf(d, "Canvas/Infor")["active"].get<bool>());
  for (const char* line : {"점수0타입3", "점수3타입2", "점수6타입1"}) EXPECT_TRUE(Logged(d, line)) << line;

  // Without a network the result button only shows its notice.
  ASSERT_EQ(game.Send("net off"), kOk);
  ASSERT_EQ(game.Send("tap @PlayTest.ResultButton"), kOk);
  d = game.Send("dump");
  EXPECT_EQ(d["scene"], "테스트실행");
  EXPECT_EQ(Clicks(d), 1);
  EXPECT_TRUE(ObjectOf(d, "Canvas/Result/NetNotice")["enabled"].get<bool>());
  EXPECT_TRUE(d["ads"].empty());
  EXPECT_FALSE(game.Send("prefs")["entries"].contains("선택문제"));

  // With it back, the answers are stored, the full-screen ad shows and the result screen opens.
  ASSERT_EQ(game.Send("net on"), kOk);
  ASSERT_EQ(game.Send("tap @PlayTest.ResultButton"), kOk);
  d = game.Send("dump");
  EXPECT_EQ(d["scene"], "결과보기");
  EXPECT_TRUE(d["ad_showing"].get<bool>());
  json entry = game.Send("prefs")["entries"]["선택문제"];
  ASSERT_EQ(entry["type"], "string");
  auto stored = answers::Decode(entry["value"].get<std::string>());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(*stored, chosen);

  // The ad holds the game until it is closed; then the result screen leads home.
  ASSERT_EQ(game.Send("tap @ButtonManager.MainMove"), kOk);
  EXPECT_EQ(game.Send("dump")["scene"], "결과보기");
  ASSERT_EQ(game.Send("ad close"), kOk);
  ASSERT_EQ(game.Send("tap @ButtonManager.MainMove"), kOk);
  EXPECT_EQ(game.Send("dump")["scene"], "메인화면");
  EXPECT_EQ(game.Send("quit"), kOk);
  EXPECT_EQ(game.Wait(), 0);
}

TEST(TestFlowHeadless, OfflineTheStartButtonShowsItsNoticeAndStays) {
  testing::ProtocolClient game({"--seed", "1", "--offline"});
  ASSERT_EQ(game.Send("frames 2"), kOk);
  ASSERT_EQ(game.Send("tap @TextMove.MenuPopOff2"), kOk);  // a first run opens the new-app popup
  ASSERT_EQ(game.Send("dump")["scene"], "메인화면");
  ASSERT_EQ(game.Send("tap Canvas/StartButton"), kOk);
  json d = game.Send("dump");
  EXPECT_EQ(d["scene"], "메인화면");
  EXPECT_TRUE(ObjectOf(d, "Canvas/NetNotice")["enabled"].get<bool>());
  EXPECT_EQ(Clicks(d), 0);
  EXPECT_EQ(game.Send("quit"), kOk);
  EXPECT_EQ(game.Wait(), 0);
}

// The store refuses "선택문제" at the end of a woman's test (as a full disk does) after a man's
// test stored his; space comes back and the player saves: the slot holds the woman's answers,
// and the viewer shows them.
TEST(TestFlowHeadless, AResultIsSavedWithItsOwnAnswersWhenTheStoreMissedThem) {
  testing::ProtocolClient game({"--seed", "31"});
  const std::string store = (game.dataDir() / "prefs.sqlite").string();
  auto sql = [&](const char* statement) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  };
  auto answers_under = [&](const std::string& key) {
    json entry = game.Send("prefs")["entries"][key];
    auto list = answers::Decode(entry["value"].is_string() ? entry["value"].get<std::string>() : "");
    return list ? *list : std::vector<std::string>{};
  };
  // One test from the main menu, first statement of every pair; returns the chosen texts.
  auto play = [&](const char* sex_button) {
    std::vector<std::string> chosen;
    for (const std::string& line : std::vector<std::string>{
             "frames 2", "tap @ButtonManager.StartButton", std::string("tap @ButtonManager.") + sex_button, "frames 1"})
      EXPECT_EQ(game.Send(line), kOk) << line;
    for (int k = 0; k < 9; ++k) {
      chosen.push_back(TextOf(game.Send("dump"), "Canvas/Infor/Statements/Choice1/Text"));
      EXPECT_EQ(game.Send("tap @PlayTest.Chice1Button"), kOk);
    }
    return chosen;
  };
  ASSERT_EQ(game.Send("frames 2"), kOk);
  ASSERT_EQ(game.Send("tap @TextMove.MenuPopOff2"), kOk);  // a first run opens the new-app popup
  const auto his = play("QuestionButton1");
  ASSERT_EQ(game.Send("tap @PlayTest.ResultButton"), kOk);
  ASSERT_EQ(game.Send("ad close"), kOk);
  ASSERT_EQ(answers_under("선택문제"), his);
  ASSERT_EQ(game.Send("tap @ButtonManager.MainMove"), kOk);

  const auto hers = play("QuestionButton2");
  ASSERT_NE(hers, his);
  sql("CREATE TRIGGER full BEFORE INSERT ON prefs WHEN NEW.key = '선택문제' "
      "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  ASSERT_EQ(game.Send("tap @PlayTest.ResultButton"), kOk);
  json d = game.Send("dump");
  ASSERT_EQ(d["scene"], "결과보기");
  bool told = false;
  for (auto& l : d["log"])
    told = told || l.get<std::string>().find("선택문제를 저장하지 못했습니다") != std::string::npos;
  EXPECT_TRUE(told);
  EXPECT_EQ(answers_under("선택문제"), his);
  ASSERT_EQ(game.Send("ad close"), kOk);
  sql("DROP TRIGGER full");

  for (const char* line : {"tap @ResultPrint.SaveButton", "tap @ResultPrint.SaveButton3",
                           "type @ResultPrint.inputField 지아", "tap @ResultPrint.SaveNowButton"})
    ASSERT_EQ(game.Send(line), kOk) << line;
  json entries = game.Send("prefs")["entries"];
  EXPECT_EQ(entries["슬롯3이름"]["value"], "지아");
  const std::string code = entries["사진경로3"]["value"];
  EXPECT_TRUE(code == "20" || code == "21" || code == "22") << code;
  EXPECT_EQ(answers_under("저장슬롯3"), hers);
  EXPECT_EQ(answers_under("선택문제"), hers);

  // The viewer shows her answers under the slot.
  for (const char* line : {"tap @ButtonManager.MainMove", "frames 2", "tap @ButtonManager.LoadPopUpButton",
                           "tap @ButtonManager.LoadSlot3"})
    ASSERT_EQ(game.Send(line), kOk) << line;
  d = game.Send("dump");
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(TextOf(d, "Canvas/SlotPopUp/Card/Quests/Q" + std::to_string(i + 1)),
              std::to_string(i + 1) + "." + hers[static_cast<std::size_t>(i)]);
  EXPECT_EQ(game.Send("quit"), kOk);
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
