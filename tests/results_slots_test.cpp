// The twelve save slots: their key family, the save popups of the result screen, overwriting,
// a save after a chance pick, a save without a finished test, and a save whose transaction fails.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <optional>
#include <string>

#include "app/data_dir.h"
#include "results/slot_keys.h"
#include "results_fixture.h"

namespace lumi {
namespace {

constexpr const char* kTop = "Canvas/SavePopupTop";
constexpr const char* kList = "Canvas/SavePopupTop/SavePopup";
constexpr const char* kEntry = "Canvas/SavePopupTop/SaveStart";
constexpr const char* kInput = "Canvas/SavePopupTop/SaveStart/Input";
constexpr const char* kInfo = "Canvas/SavePopupTop/SaveStart/Info";
constexpr const char* kOverwrite = "이 슬롯에 덮어 저장하게 됩니다.";
constexpr const char* kPrompt = "테스트한 사람의 이름을 입력하세요.";

TEST(SlotKeys, EachSlotHasFourKeysWithItsNumberInDecimal) {
  struct Case {
    int n;
    const char *name, *answers, *person, *type;
  } cases[] = {{1, "슬롯1이름", "저장슬롯1", "사진이름1", "사진경로1"},
               {10, "슬롯10이름", "저장슬롯10", "사진이름10", "사진경로10"},
               {11, "슬롯11이름", "저장슬롯11", "사진이름11", "사진경로11"},
               {12, "슬롯12이름", "저장슬롯12", "사진이름12", "사진경로12"}};
  for (const Case& c : cases) {
    EXPECT_EQ(slots::NameKey(c.n), c.name);
    EXPECT_EQ(slots::AnswerKey(c.n), c.answers);
    EXPECT_EQ(slots::PictureNameKey(c.n), c.person);
    EXPECT_EQ(slots::TypeCodeKey(c.n), c.type);
  }
}

TEST(SlotKeys, StoredTypeCodesAreReadStrictly) {
  struct Case {
    const char* text;
    std::optional<int32_t> code;
    const char* key;  // "" when the code names no type
  } cases[] = {{"10", 10, "남_귀여움"}, {"11", 11, "남_다정함"},
               {"12", 12, "남_씩씩함"}, {"20", 20, "여_귀여움"},
               {"21", 21, "여_청순함"}, {"22", 22, "여_섹시함"},
               {"13", 13, ""},          {"0", 0, ""},
               {"-10", -10, ""},        {"", {}, ""},
               {" 10", {}, ""},         {"10 ", {}, ""},
               {"+10", {}, ""},         {"1e1", {}, ""},
               {"0x0A", {}, ""},        {"남_귀여움", {}, ""},
               {"99999999999", {}, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    auto code = slots::ParseTypeCode(c.text);
    EXPECT_EQ(code, c.code);
    auto key = code ? slots::TypeKeyOf(*code) : std::nullopt;
    EXPECT_EQ(key ? std::string(*key) : std::string(), c.key);
  }
}

class SlotSave : public testing::ResultsTest {
 protected:
  std::map<std::string, std::string> SlotEntries(int n) {
    std::map<std::string, std::string> out;
    for (const std::string& k :
         {slots::NameKey(n), slots::AnswerKey(n), slots::PictureNameKey(n), slots::TypeCodeKey(n)})
      if (engine.prefs().HasKey(k)) out[k] = engine.prefs().GetString(k);
    return out;
  }
  // Save into slot n under `name` through the popups.
  void Save(int n, const std::string& name) {
    Tap("Canvas/SaveButton");
    ASSERT_TRUE(Active(kList));
    Tap(std::string(kList) + "/Slot" + std::to_string(n));
    ASSERT_TRUE(Active(kEntry));
    Type(kInput, name);
    Tap(std::string(kEntry) + "/SaveNowButton");
  }
};

TEST_F(SlotSave, ASaveWritesTheFourKeysAndShowsTheNameAtOnce) {
  OpenResult(21, "첫 결과");
  EXPECT_EQ(Text(std::string(kList) + "/Slot5/Text"), "빈 슬롯");
  Tap("Canvas/SaveButton");
  TakeSounds();
  EXPECT_TRUE(Active(kTop));
  EXPECT_TRUE(Active(kList));
  EXPECT_FALSE(Active(kEntry));
  Tap(std::string(kList) + "/Slot5");
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(Result()->SaveSlotChice, 5);
  EXPECT_EQ(Text(kInfo), kPrompt);
  EXPECT_FALSE(Active(kList));
  Tap(std::string(kEntry) + "/SaveNowButton");  // nothing typed
  EXPECT_EQ(Clicks(), 2);

  const std::string person = Text("Canvas/Name");
  EXPECT_EQ(SlotEntries(5), (std::map<std::string, std::string>{{"슬롯5이름", "이름없음"},
                                                                {"저장슬롯5", engine.prefs().GetString("선택문제")},
                                                                {"사진이름5", person},
                                                                {"사진경로5", "21"}}));
  EXPECT_EQ(Text(std::string(kList) + "/Slot5/Text"), "이름없음");
  EXPECT_EQ(Text(kInput), "");
  // The overlay is closed and opens on the slot list next time.
  EXPECT_FALSE(Active(kTop));
  Tap("Canvas/SaveButton");
  EXPECT_TRUE(Active(kList));
  EXPECT_FALSE(Active(kEntry));
  // The slot is used now: choosing it again tells that it will be overwritten.
  Tap(std::string(kList) + "/Slot5");
  EXPECT_EQ(Text(kInfo), kOverwrite);
  Tap(std::string(kEntry) + "/CloseButton");
  EXPECT_FALSE(Active(kTop));
  Tap("Canvas/SaveButton");
  EXPECT_TRUE(Active(kList));
  Tap(std::string(kList) + "/CloseButton");
  EXPECT_FALSE(Active(kTop));

  // The next opening of the screen shows the saved name on the slot button.
  OpenResult(21);
  EXPECT_EQ(Text(std::string(kList) + "/Slot5/Text"), "이름없음");
}

TEST_F(SlotSave, SavingTwiceIntoATwoDigitSlotKeepsOnlyTheSecondResult) {
  OpenResult(10, "앞");
  Save(11, "민지");
  OpenResult(22, "뒤");
  const std::string second_person = Text("Canvas/Name");
  Tap("Canvas/SaveButton");
  Tap(std::string(kList) + "/Slot11");
  EXPECT_EQ(Text(kInfo), kOverwrite);
  Type(kInput, "서연");
  Tap(std::string(kEntry) + "/SaveNowButton");
  EXPECT_EQ(SlotEntries(11),
            (std::map<std::string, std::string>{{"슬롯11이름", "서연"},
                                                {"저장슬롯11", answers::Encode(testing::NineAnswers("뒤"))},
                                                {"사진이름11", second_person},
                                                {"사진경로11", "22"}}));
  // Nothing under a padded or a one-digit form.
  for (const char* k : {"저장슬롯1", "슬롯1이름", "저장슬롯011", "사진이름1", "사진경로1"})
    EXPECT_FALSE(engine.prefs().HasKey(k)) << k;
  EXPECT_EQ(Text(std::string(kList) + "/Slot11/Text"), "서연");
}

TEST_F(SlotSave, ASaveAfterAChancePickKeepsThePickedPersonAndTheTestedType) {
  engine.prefs().SetInt("찬스뽑기", 9);
  OpenResult(20);
  const std::string picked = Result()->SexyGirlImage.front()->name;
  Tap("Canvas/ChanceBox/Gift");
  Type("Canvas/ChanceNamePopUp/Card/Input", picked);
  Tap("Canvas/ChanceNamePopUp/Card/PickButton");
  ASSERT_EQ(Text("Canvas/Name"), picked);
  Save(3, "지우");
  EXPECT_EQ(engine.prefs().GetString("사진이름3"), picked);
  EXPECT_EQ(engine.prefs().GetString("사진경로3"), "20");
}

// The answers saved are those of the test whose result the screen shows, whatever "선택문제"
// holds (the store may have missed them at the end of the test); "선택문제" is set right again
// in the same transaction.
TEST_F(SlotSave, ASaveKeepsTheAnswersOfTheTestWhoseResultItShows) {
  const std::string mine = answers::Encode(testing::NineAnswers("이번 여자"));
  struct Case {
    const char* what;
    std::optional<std::string> latest;  // what "선택문제" holds when the player saves
  } cases[] = {{"the answers of the test before", answers::Encode(testing::NineAnswers("지난 남자"))},
               {"nothing", std::nullopt},
               {"no answer list", "깨진 값"},
               {"this test's answers", mine}};
  int n = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenResult(21, "이번 여자");
    if (c.latest)
      engine.prefs().SetString("선택문제", *c.latest);
    else
      engine.prefs().DeleteKey("선택문제");
    const std::string person = Text("Canvas/Name");
    Save(n, "지아");
    EXPECT_EQ(SlotEntries(n), (std::map<std::string, std::string>{{slots::NameKey(n), "지아"},
                                                                  {slots::AnswerKey(n), mine},
                                                                  {slots::PictureNameKey(n), person},
                                                                  {slots::TypeCodeKey(n), "21"}}));
    EXPECT_EQ(engine.prefs().GetString("선택문제"), mine);
    ++n;
  }
}

TEST_F(SlotSave, WithoutAFinishedTestASaveOnlyClicksAndCloses) {
  // A result on screen whose answers no test of this run left (the store holds a run's before).
  OpenResult(12);
  ResultPrint::IdeaAnswers.clear();
  Tap("Canvas/SaveButton");
  Tap(std::string(kList) + "/Slot2");
  Type(kInput, "누구");
  TakeSounds();
  Tap(std::string(kEntry) + "/SaveNowButton");
  EXPECT_EQ(Clicks(), 2);
  EXPECT_FALSE(Active(kTop));
  EXPECT_TRUE(SlotEntries(2).empty());
  EXPECT_EQ(Text(std::string(kList) + "/Slot2/Text"), "빈 슬롯");
}

TEST_F(SlotSave, TypedNamesAreStoredAsTheFieldKeepsThem) {
  OpenResult(11);
  Save(4, "아주아주아주긴이름입니다\n");
  EXPECT_EQ(engine.prefs().GetString("슬롯4이름"), "아주아주아주긴이름입");
  Save(6, "{myName}%s");
  EXPECT_EQ(engine.prefs().GetString("슬롯6이름"), "{myName}%s");
}

// A store whose write of one slot key fails inside the save: nothing of the save is kept.
class SlotSaveFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(file_engine.Init(error)) << error;
    file_engine.SetBackend(&backend);
    testing::ResetResultState();
  }
  void TearDown() override { testing::ResetResultState(); }
  void Block(const std::string& key) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const std::string sql = "CREATE TRIGGER block_insert BEFORE INSERT ON prefs WHEN NEW.key = '" + key +
                            "' BEGIN SELECT RAISE(ABORT, 'blocked'); END;";
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close(db);
  }
  void Unblock() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, "DROP TRIGGER block_insert", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  static EngineOptions FileOptions(const TempDir& d) {
    EngineOptions o = testing::TestOptions();
    o.dataDir = d.path();
    return o;
  }
  HeadlessBackend backend;  // outlives the engine, which calls it while closing
  TempDir dir;
  Engine file_engine{FileOptions(dir)};
  testing::Recorded recorded{file_engine};
};

TEST_F(SlotSaveFailure, AFailedSaveKeepsTheOldSlotAndSaysSoOnce) {
  Engine& e = file_engine;
  ResultPrint::IdeaTypeImage = 10;
  ResultPrint::IdeaAnswers = answers::Encode(testing::NineAnswers("처음"));
  PlayTest::Man() = true;
  e.prefs().SetString("선택문제", ResultPrint::IdeaAnswers);
  std::string error;
  ASSERT_TRUE(e.LoadSceneNow("결과보기", error)) << error;
  e.Tick();
  auto tap = [&](const std::string& path) {
    GameObject* o = e.FindPath(path);
    ASSERT_TRUE(Engine::Pressable(o)) << path;
    e.QueueClick(o);
    e.Tick();
  };
  auto save = [&](const std::string& name) {
    tap("Canvas/SaveButton");
    tap(std::string(kList) + "/Slot3");
    e.FindPath(kInput)->input->SetText(name);
    tap(std::string(kEntry) + "/SaveNowButton");
  };
  save("처음");
  const auto before = e.prefs().All();
  ASSERT_EQ(std::get<std::string>(before.at("슬롯3이름")), "처음");

  // A later result is refused on one key of the save: the slot keeps all four keys of the
  // first, and "선택문제" what it held. The key is the slot's last one, or "선택문제" itself
  // when the store missed the later test's answers and the save sets them right.
  struct Case {
    const char* blocked;
    bool latest_missed;
  } cases[] = {{"사진경로3", false}, {"선택문제", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    ResultPrint::IdeaAnswers = answers::Encode(testing::NineAnswers("나중"));
    e.prefs().SetString("선택문제",
                        c.latest_missed ? std::get<std::string>(before.at("선택문제")) : ResultPrint::IdeaAnswers);
    const auto latest = e.prefs().All().at("선택문제");
    e.FindComponent<ResultPrint>()->IdeaImage = e.FindComponent<ResultPrint>()->ToughBoyImage.front();
    recorded.notices.Take();
    recorded.logs.Take();
    Block(c.blocked);
    save("나중");
    Unblock();
    auto after = e.prefs().All();
    for (const char* k : {"슬롯3이름", "저장슬롯3", "사진이름3", "사진경로3"})
      EXPECT_EQ(after.at(k), before.at(k)) << k;
    EXPECT_EQ(after.at("선택문제"), latest);
    EXPECT_EQ(e.FindPath(std::string(kList) + "/Slot3/Text")->label->text, "처음");
    EXPECT_EQ(e.FindPath(kInput)->input->text, "나중");  // kept for another try
    EXPECT_EQ(recorded.notices.Take().first.size(), 1u);
    bool logged = false;
    for (auto& l : recorded.logs.Take().first)
      logged = logged || (l.find(c.blocked) != std::string::npos && l.find("blocked") != std::string::npos);
    EXPECT_TRUE(logged);
    EXPECT_FALSE(e.FindPath(kTop)->activeInHierarchy());
  }

  // Reopened, the store holds the first save.
  e.prefs().Close();
  std::string why;
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(dir.path(), why)) << why;
  EXPECT_EQ(reopened.GetString("슬롯3이름"), "처음");
  EXPECT_EQ(reopened.GetString("저장슬롯3"), answers::Encode(testing::NineAnswers("처음")));
}

}  // namespace
}  // namespace lumi
