// The saved-result viewer on the main menu: the slot list, the detail popup of one slot, the
// picture lookup, the date from a slot and what the date reads after the menu is gone; and one
// whole session through the game's process: a test saved into slot 3, found again after a restart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "date/DateManager.h"
#include "protocol_client.h"
#include "results/slot_keys.h"
#include "results_fixture.h"

namespace lumi {
namespace {

constexpr const char* kList = "Canvas/LoadPopUp";
constexpr const char* kPopup = "Canvas/SlotPopUp";
constexpr const char* kCard = "Canvas/SlotPopUp/Card";
constexpr const char* kNeutral = "ui/portrait_none";  // the silhouette shown for a missing picture

// The tests plant slots straight into the preferences with Store, bring one up by tapping through
// the menu with View, and then compare the popup's texts and the viewer's own fields with what was
// planted. SetUp opens the main menu scene for each test, so no slot has been viewed yet when a
// test begins.
class Viewer : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    Open("메인화면");
  }
  void TearDown() override {
    // HandOver() is reached without an object and outlives the scene, so a LoadStart left set by
    // one test would still be set in the next.
    DateManager::HandOver().LoadStart = false;
    ResultsTest::TearDown();
  }
  // Writes the four values raw, without encoding or checking them, so a test can plant damaged
  // answers or an unknown type code. Callers encode good answers themselves.
  void Store(int n, const std::string& name, const std::string& answers, const std::string& person,
             const std::string& code) {
    engine.prefs().SetString(slots::NameKey(n), name);
    engine.prefs().SetString(slots::AnswerKey(n), answers);
    engine.prefs().SetString(slots::PictureNameKey(n), person);
    engine.prefs().SetString(slots::TypeCodeKey(n), code);
  }
  // The n-th person packaged for a type (their picture's name).
  std::string Person(const std::string& type_key, std::size_t n = 0) {
    // Sprite keys read "type/person", so cutting the type's length plus one also drops the slash.
    // With too few pictures the expectation fails and "" comes back, instead of an index past the
    // end.
    auto keys = engine.resources().SpriteKeysIn(type_key);
    EXPECT_GT(keys.size(), n);
    return keys.size() > n ? keys[n].substr(type_key.size() + 1) : "";
  }
  // Opens the list and the detail popup of slot n.
  void View(int n) {
    // Closing the popup leaves the list open behind it, so the load button is tapped only when the
    // list is not showing. A repeated call for the same slot therefore really closes and reopens
    // the popup.
    if (Active(kPopup)) Tap(std::string(kCard) + "/CloseButton");
    if (!Active(kList)) Tap("Canvas/LoadButton");
    Tap(std::string(kList) + "/Card/Slot" + std::to_string(n));
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (int i = 1; i <= 9; ++i) out.push_back(Text(std::string(kCard) + "/Quests/Q" + std::to_string(i)));
    return out;
  }
  // Gives nine lines however few answers there are: for three answers "가", "나", "다" the result is
  // "1.가", "2.나", "3.다", then "4." up to "9." with nothing after the dot.
  static std::vector<std::string> Numbered(const std::vector<std::string>& answers) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 9; ++i)
      out.push_back(std::to_string(i + 1) + "." + (i < answers.size() ? answers[i] : ""));
    return out;
  }
  // Looks the component up on each call, so a test that opens the scene again does not keep a
  // pointer into the old one.
  LoadPoupScipt* ViewerOf() { return At(kPopup)->GetComponent<LoadPoupScipt>(); }
};

TEST_F(Viewer, TheSlotListShowsNamesAndOpensOnlyUsedSlots) {
  const std::string answers = answers::Encode(testing::NineAnswers("하나"));
  Store(1, "민지", answers, Person("남_귀여움"), "10");
  Store(10, "하준", answers, Person("여_귀여움"), "20");
  Store(12, "빈 슬롯", answers, Person("여_귀여움"), "20");  // a tester who typed that name
  // Drops the sounds made so far, so that the next Clicks() counts only the tap on the load
  // button.
  TakeSounds();
  Tap("Canvas/LoadButton");
  EXPECT_EQ(Clicks(), 1);
  ASSERT_TRUE(Active(kList));
  for (int n = 1; n <= 12; ++n) {
    const std::string want = n == 1 ? "민지" : n == 10 ? "하준" : "빈 슬롯";
    EXPECT_EQ(Text(std::string(kList) + "/Card/Slot" + std::to_string(n) + "/Text"), want) << n;
  }
  // Slot 2 was never stored and slot 12 carries the placeholder text as its name. Both count as
  // empty: the tap clicks, but no popup opens and the chosen slot stays 0.
  for (int n : {2, 12}) {
    Tap(std::string(kList) + "/Card/Slot" + std::to_string(n));
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(Active(kPopup)) << n;
    EXPECT_EQ(LoadPoupScipt::SlotType(), 0);
  }
  Tap(std::string(kList) + "/Card/Slot10");
  EXPECT_EQ(LoadPoupScipt::SlotType(), 10);
  EXPECT_TRUE(Active(kPopup));
  EXPECT_EQ(LoadPoupScipt::instance(), ViewerOf());
  Tap(std::string(kCard) + "/CloseButton");
  EXPECT_FALSE(Active(kPopup));
  Tap(std::string(kList) + "/Card/CloseButton");
  EXPECT_FALSE(Active(kList));
  // Each Clicks() counts from the previous one, so these three are the tap on slot 10 and the two
  // close buttons.
  EXPECT_EQ(Clicks(), 3);

  // After the store is wiped every slot reads "빈 슬롯" the next time the list opens.
  engine.prefs().DeleteAll();
  Tap("Canvas/LoadButton");
  for (int n = 1; n <= 12; ++n)
    EXPECT_EQ(Text(std::string(kList) + "/Card/Slot" + std::to_string(n) + "/Text"), "빈 슬롯");
}

TEST_F(Viewer, SwitchingSlotsShowsOnlyTheChosenSlot) {
  const auto seven = testing::NineAnswers("일곱");
  const auto three = testing::NineAnswers("셋");
  // Taking the second and third person of their types, not the first, means a viewer that fell
  // back to a folder's first picture would fail here.
  const std::string p7 = Person("여_섹시함", 1), p3 = Person("남_다정함", 2);
  // The code picks the picture folder: 22 leads to "여_섹시함" and 11 to "남_다정함", which is also what
  // pass must read afterwards.
  Store(7, "칠번", answers::Encode(seven), p7, "22");
  Store(3, "삼번", answers::Encode(three), p3, "11");
  struct Step {
    int slot;
    const char* heading;
    const std::vector<std::string>* answers;
    std::string person, key, pass;
  } steps[] = {{7, "칠번의 이상형은?", &seven, p7, "여_섹시함/" + p7, "여_섹시함"},
               {3, "삼번의 이상형은?", &three, p3, "남_다정함/" + p3, "남_다정함"},
               {7, "칠번의 이상형은?", &seven, p7, "여_섹시함/" + p7, "여_섹시함"}};
  // Slot 7 comes both before and after slot 3, so anything left over from the slot viewed before
  // shows up in either direction.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.slot);
    View(s.slot);
    ASSERT_TRUE(Active(kPopup));
    EXPECT_EQ(Text(std::string(kCard) + "/QuestName"), s.heading);
    EXPECT_EQ(Lines(), Numbered(*s.answers));
    EXPECT_EQ(Text(std::string(kCard) + "/ImageName"), s.person);
    EXPECT_EQ(SpriteKey(std::string(kCard) + "/PictureOn/Picture"), s.key);
    EXPECT_EQ(ViewerOf()->pass, s.pass);
    EXPECT_EQ(ViewerOf()->QuestList, *s.answers);
    EXPECT_EQ(Text(std::string(kCard) + "/DateButton/Text"), "데이트하기");
    // Viewing a slot also leaves its answers, still encoded, under "로드문제", so the two stored
    // strings must match exactly.
    EXPECT_EQ(engine.prefs().GetString("로드문제"), engine.prefs().GetString(slots::AnswerKey(s.slot)));
  }
}

TEST_F(Viewer, EmptyOrUnreadableAnswersShowEmptyNumberedLines) {
  const auto full = testing::NineAnswers("온전");
  const std::vector<std::string> three{"가", "나", "다"};
  const std::string person = Person("남_귀여움");
  Store(1, "온전", answers::Encode(full), person, "10");
  Store(2, "빈답", "", person, "10");
  Store(4, "깨짐", "이것은 Base64가 아니다", person, "10");
  // Only the first 40 characters are kept. The expected outcome is no answers at all, not the few
  // that might still be read from the front.
  Store(5, "잘림", answers::Encode(full).substr(0, 40), person, "10");
  Store(6, "셋만", answers::Encode(three), person, "10");
  // The full slot 1 is viewed before each of the three unreadable ones, so lines that were not
  // cleared would show its answers. Slot 6 shows that a short but readable list is kept as it is:
  // three answers and six bare numbers.
  struct Step {
    int slot;
    std::vector<std::string> answers;
  } steps[] = {{1, full}, {2, {}}, {1, full}, {4, {}}, {1, full}, {5, {}}, {6, three}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.slot);
    View(s.slot);
    EXPECT_EQ(Lines(), Numbered(s.answers));
    EXPECT_EQ(ViewerOf()->QuestList, s.answers);
  }
}

TEST_F(Viewer, PicturesAreFoundByExactKeyInTheFolderOfTheStoredType) {
  const std::string answers = answers::Encode(testing::NineAnswers("그림"));
  const std::string cute = Person("남_귀여움"), sturdy = Person("남_씩씩함"), pure = Person("여_청순함");
  // The order of the cases matters. They share one viewer and overwrite the same slot, and a code
  // that cannot be used keeps the pass of the case before: "abc", "99" and "21 " expect "남_귀여움"
  // because the cases ahead of them used code 10. Moving a case changes what the next one must
  // expect.
  struct Case {
    std::string person, code;
    std::string key;   // of the picture shown
    std::string pass;  // afterwards
  } cases[] = {
      {pure, "21", "여_청순함/" + pure, "여_청순함"},
      {sturdy, "10", kNeutral, "남_귀여움"},  // picked from another type's list: not in the tested type's folder
      {"../남_귀여움/" + cute, "10", kNeutral, "남_귀여움"},
      {cute + ".svg", "10", kNeutral, "남_귀여움"},
      {"", "10", kNeutral, "남_귀여움"},
      {pure, "abc", kNeutral, "남_귀여움"},  // not a number: the type of the slot before stays
      {pure, "99", kNeutral, "남_귀여움"},   // no such type: likewise
      {pure, "21 ", kNeutral, "남_귀여움"},
      {cute, "10", "남_귀여움/" + cute, "남_귀여움"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.person + " / " + c.code);
    Store(2, "그림", answers, c.person, c.code);
    // Empties the log first, so that the search below finds only lines written while this slot was
    // being opened.
    recorded.logs.Take();
    View(2);
    EXPECT_EQ(Text(std::string(kCard) + "/ImageName"), c.person);
    EXPECT_EQ(SpriteKey(std::string(kCard) + "/PictureOn/Picture"), c.key);
    EXPECT_EQ(ViewerOf()->pass, c.pass);
    bool logged = false;
    // The type's key must be logged as a line of its own; other lines may stand beside it. This
    // holds for unusable codes too, where the kept type is logged.
    for (auto& l : recorded.logs.Take().first) logged = logged || l == c.pass;
    EXPECT_TRUE(logged);
  }
}

TEST_F(Viewer, ASlotWithoutAKnownTypeOffersNoDate) {
  Store(8, "수수께끼", answers::Encode(testing::NineAnswers("모름")), Person("여_귀여움"), "x");
  View(8);
  // No slot was viewed before this one, so the unknown code has no earlier type to keep and pass
  // stays empty.
  EXPECT_EQ(ViewerOf()->pass, "");
  EXPECT_EQ(Text(std::string(kCard) + "/DateButton/Text"), "데이트 불가");
  TakeSounds();
  Tap(std::string(kCard) + "/DateButton");
  EXPECT_EQ(Clicks(), 1);
  EXPECT_FALSE(Active(std::string(kPopup) + "/DateStartName"));
  // Calls the start handler directly, past the button that did not open the name popup, to show
  // that the handler itself also refuses without a type.
  ViewerOf()->DateButtonStart();
  EXPECT_FALSE(DateManager::HandOver().LoadStart);
  EXPECT_EQ(engine.SceneName(), "메인화면");
}

// A slot with a name and nothing else, or with everything but its answers (a damaged store),
// viewed after a full one: its own heading, empty numbered lines and no person; nothing of the
// slot before, and no date with its person.
TEST_F(Viewer, ASlotWithANameButNoAnswersShowsNoPersonAndOffersNoDate) {
  const auto full = testing::NineAnswers("온전");
  const std::string person = Person("남_다정함", 1);
  Store(1, "온전", answers::Encode(full), person, "11");
  struct Case {
    const char* what;
    int slot;
    std::vector<const char*> keys;  // what the slot holds besides its name
  } cases[] = {{"a name alone", 4, {}}, {"all but its answers", 9, {"person", "code"}}};
  // Both slots get a name, but neither gets an answers key. Slot 9 also holds a real person and
  // the valid code 20, so only the missing answers can explain its empty popup.
  for (const Case& c : cases) {
    engine.prefs().SetString(slots::NameKey(c.slot), "반쪽");
    for (const char* k : c.keys)
      engine.prefs().SetString(std::string(k) == "person" ? slots::PictureNameKey(c.slot) : slots::TypeCodeKey(c.slot),
                               std::string(k) == "person" ? Person("여_귀여움") : "20");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    View(1);
    // Makes sure the full slot really left a type behind; otherwise the empty pass expected
    // further down would prove nothing.
    ASSERT_EQ(ViewerOf()->pass, "남_다정함");
    View(c.slot);
    ASSERT_TRUE(Active(kPopup));
    EXPECT_EQ(Text(std::string(kCard) + "/QuestName"), "반쪽의 이상형은?");
    EXPECT_EQ(Lines(), Numbered({}));
    EXPECT_TRUE(ViewerOf()->QuestList.empty());
    EXPECT_EQ(Text(std::string(kCard) + "/ImageName"), "");
    EXPECT_EQ(SpriteKey(std::string(kCard) + "/PictureOn/Picture"), kNeutral);
    // A slot with answers but a bad code keeps the earlier type, while a slot without answers
    // clears it, even when its own code is valid as in slot 9.
    EXPECT_EQ(ViewerOf()->pass, "");
    // The fallback "없음" tells a key that was written as empty from one that is absent: the viewer
    // has to store the empty string.
    EXPECT_EQ(engine.prefs().GetString("로드문제", "없음"), "");
    EXPECT_EQ(Text(std::string(kCard) + "/DateButton/Text"), "데이트 불가");
    TakeSounds();
    Tap(std::string(kCard) + "/DateButton");
    EXPECT_EQ(Clicks(), 1);
    EXPECT_FALSE(Active(std::string(kPopup) + "/DateStartName"));
    ViewerOf()->DateButtonStart();
    EXPECT_FALSE(DateManager::HandOver().LoadStart);
    // What the date would read is emptied as well, so the person from slot 1 cannot be carried
    // into a date.
    EXPECT_EQ(LoadPoupScipt::ShownImageName(), "");
    EXPECT_EQ(LoadPoupScipt::ShownPass(), "");
    // The full slot shows whole again.
    View(1);
    EXPECT_EQ(Lines(), Numbered(full));
    EXPECT_EQ(Text(std::string(kCard) + "/ImageName"), person);
    EXPECT_EQ(Text(std::string(kCard) + "/DateButton/Text"), "데이트하기");
  }
}

TEST_F(Viewer, ThePictureToggleKeepsItsStateBetweenOpenings) {
  Store(1, "사진", answers::Encode(testing::NineAnswers("사진")), Person("남_귀여움"), "10");
  const std::string panel = std::string(kCard) + "/PictureOn", caption = std::string(kCard) + "/PictureButton/Text";
  View(1);
  EXPECT_EQ(Text(caption), "사진보기");
  EXPECT_FALSE(Active(panel));
  TakeSounds();
  Tap(std::string(kCard) + "/PictureButton");
  EXPECT_TRUE(Active(panel));
  EXPECT_EQ(Text(caption), "사진닫기");
  EXPECT_EQ(Clicks(), 1);
  View(1);  // closed and opened again: still open
  EXPECT_TRUE(Active(panel));
  EXPECT_EQ(Text(caption), "사진닫기");
  TakeSounds();
  Tap(panel + "/CloseButton");  // closes without a sound of its own
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(Text(caption), "사진보기");
  EXPECT_EQ(Clicks(), 0);
  Tap(std::string(kCard) + "/PictureButton");
  Tap(std::string(kCard) + "/PictureButton");
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(Text(caption), "사진보기");
  // Any other caption: the toggle only clicks.
  At(caption)->label->text = "다른 글";
  // The toggle decides by the caption's text, not by whether the panel is showing. With neither of
  // its two captions there, it changes nothing.
  Tap(std::string(kCard) + "/PictureButton");
  EXPECT_FALSE(Active(panel));
  EXPECT_EQ(Text(caption), "다른 글");
}

TEST_F(Viewer, ADateFromASlotLeavesWhatTheDateReadsAfterTheMenuIsGone) {
  const std::string person = Person("여_청순함", 3);
  Store(3, "세번", answers::Encode(testing::NineAnswers("셋")), person, "21");
  View(3);
  Tap(std::string(kCard) + "/DateButton");
  ASSERT_TRUE(Active(std::string(kPopup) + "/DateStartName"));
  Type(std::string(kPopup) + "/DateStartName/Card/Input", "");
  InFrame([&] { ViewerOf()->DateButtonStart(); },
          [&] { EXPECT_EQ(Text(std::string(kPopup) + "/DateStartName/Card/Input"), "???"); });
  EXPECT_EQ(LoadPoupScipt::MyName(), "???");
  EXPECT_TRUE(DateManager::HandOver().LoadStart);
  EXPECT_TRUE(Loaded("데이트하기"));

  // The main menu is gone; the four values stay, and the date screen takes them at its start.
  if (engine.SceneName() != "데이트하기") Load(R"({"objects": [{"name": "Other"}]})", "다른화면");
  // The viewer goes away with its scene, but the values checked next are reached through the class
  // and not through an object, so they remain readable.
  EXPECT_EQ(LoadPoupScipt::instance(), nullptr);
  EXPECT_EQ(LoadPoupScipt::MyName(), "???");
  EXPECT_EQ(LoadPoupScipt::ShownImageName(), person);
  ASSERT_NE(LoadPoupScipt::ShownPicture(), nullptr);
  EXPECT_EQ(LoadPoupScipt::ShownPicture()->key, "여_청순함/" + person);
  EXPECT_EQ(LoadPoupScipt::ShownPass(), "여_청순함");
  // These checks apply only when the date scene is the one now loaded. The frame that follows lets
  // its start copy the values into the hand-over.
  if (engine.SceneName() == "데이트하기") {
    Frames(1);
    EXPECT_EQ(DateManager::HandOver().myName, "???");
    EXPECT_EQ(DateManager::HandOver().yourName, person);
    EXPECT_EQ(DateManager::HandOver().Picture, LoadPoupScipt::ShownPicture());
    EXPECT_EQ(DateManager::HandOver().yourType, 2);
    EXPECT_FALSE(DateManager::HandOver().Male);
  }
  DateManager::HandOver().LoadStart = false;

  // A typed name is taken as the field keeps it; the viewer's start empties the name again.
  Open("메인화면");
  View(3);
  EXPECT_EQ(Text(std::string(kPopup) + "/DateStartName/Card/Input"), "");
  Frames(1);
  EXPECT_EQ(LoadPoupScipt::MyName(), "");
  Tap(std::string(kCard) + "/DateButton");
  // Eleven syllables are typed and ten are kept, so the limit counts characters and not UTF-8
  // bytes, of which each syllable takes three.
  Type(std::string(kPopup) + "/DateStartName/Card/Input", "가나다라마바사아자차카");
  InFrame([&] { ViewerOf()->DateButtonStart(); }, nullptr);
  EXPECT_EQ(LoadPoupScipt::MyName(), "가나다라마바사아자차");
}

// --- one session through the game's own process, and a second one after it quit

using json = nlohmann::json;
// Replies are compared whole, so one that carries an error or any extra field does not count as
// ok.
const json kOk = {{"ok", true}};

// Returns a reference into the dump, so the dump must outlive its use. If the path is missing, the
// test fails and a static empty object comes back, which stays valid after the return.
const json& ObjectAt(const json& dump, const std::string& path) {
  static const json none = json::object();
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o;
  ADD_FAILURE() << "no object " << path;
  return none;
}
std::string TextAt(const json& dump, const std::string& path) {
  const json& o = ObjectAt(dump, path);
  return o.contains("text") && o["text"].is_string() ? o["text"].get<std::string>() : "";
}

TEST(ViewerHeadless, ASavedResultIsFoundAgainAfterARestart) {
  TempDir data;
  std::vector<std::string> chosen;
  std::string person, picture;
  {
    // The inner block ends the first process before the second starts. Both use the same data
    // directory, so only what was written to disk links them.
    testing::ProtocolClient game({"--seed", "11"}, data.path().string());
    ASSERT_EQ(game.Send("frames 40"), kOk);
    ASSERT_EQ(game.Send("tap @TextMove.MenuPopOff2"), kOk);  // the new-app popup of the first runs
    ASSERT_EQ(game.Send("tap @ButtonManager.StartButton"), kOk);
    ASSERT_EQ(game.Send("tap @ButtonManager.QuestionButton2"), kOk);
    ASSERT_EQ(game.Send("frames 1"), kOk);
    for (int k = 0; k < 9; ++k) {
      // The dump comes before the tap because it records the text of the choice about to be taken.
      json d = game.Send("dump");
      ASSERT_EQ(d["scene"], "테스트실행");
      chosen.push_back(TextAt(d, "Canvas/Infor/Statements/Choice2/Text"));
      ASSERT_EQ(game.Send("tap @PlayTest.Chice2Button"), kOk);
    }
    ASSERT_EQ(game.Send("tap @PlayTest.ResultButton"), kOk);
    ASSERT_EQ(game.Send("ad close"), kOk);
    ASSERT_EQ(game.Send("frames 2"), kOk);
    json d = game.Send("dump");
    ASSERT_EQ(d["scene"], "결과보기");
    person = TextAt(d, "Canvas/Name");
    picture = ObjectAt(d, "Canvas/Frame/Picture")["sprite"].get<std::string>();
    ASSERT_FALSE(person.empty());
    // Three is a byte count: "여" takes three bytes in UTF-8, and the sprite's key begins with its
    // type's folder.
    EXPECT_EQ(picture.substr(0, 3), "여");  // a woman was sought
    ASSERT_EQ(game.Send("tap @ResultPrint.SaveButton"), kOk);
    ASSERT_EQ(game.Send("tap @ResultPrint.SaveButton3"), kOk);
    ASSERT_EQ(game.Send("type Canvas/SavePopupTop/SaveStart/Input 지민"), kOk);
    ASSERT_EQ(game.Send("tap @ResultPrint.SaveNowButton"), kOk);
    d = game.Send("dump");
    EXPECT_EQ(TextAt(d, "Canvas/SavePopupTop/SavePopup/Slot3/Text"), "지민");
    json prefs = game.Send("prefs")["entries"];
    EXPECT_EQ(prefs["슬롯3이름"]["value"], "지민");
    EXPECT_EQ(prefs["사진이름3"]["value"], person);
    // The slot must hold the same encoded string as the test just played, which is kept under
    // "선택문제".
    EXPECT_EQ(prefs["저장슬롯3"]["value"], prefs["선택문제"]["value"]);
    EXPECT_EQ(game.Send("quit"), kOk);
    // Waits for a clean exit, so the second process does not open the directory while the first
    // may still be writing.
    EXPECT_EQ(game.Wait(), 0);
  }
  // A different seed means that a matching person and picture come from the saved slot and not
  // from repeating the same random run.
  testing::ProtocolClient game({"--seed", "12"}, data.path().string());
  ASSERT_EQ(game.Send("frames 2"), kOk);
  ASSERT_EQ(game.Send("tap @TextMove.MenuPopOff2"), kOk);  // the new-app popup of the first runs
  ASSERT_EQ(game.Send("tap @ButtonManager.LoadPopUpButton"), kOk);
  json d = game.Send("dump");
  EXPECT_EQ(TextAt(d, "Canvas/LoadPopUp/Card/Slot3/Text"), "지민");
  // The neighbouring slot must still read as empty, which shows that the save touched slot 3 and
  // did not spill over.
  EXPECT_EQ(TextAt(d, "Canvas/LoadPopUp/Card/Slot4/Text"), "빈 슬롯");
  ASSERT_EQ(game.Send("tap @ButtonManager.LoadSlot3"), kOk);
  ASSERT_EQ(game.Send("tap @LoadPoupScipt.PictureButton"), kOk);
  d = game.Send("dump");
  EXPECT_EQ(TextAt(d, "Canvas/SlotPopUp/Card/QuestName"), "지민의 이상형은?");
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(TextAt(d, "Canvas/SlotPopUp/Card/Quests/Q" + std::to_string(i + 1)),
              std::to_string(i + 1) + "." + chosen[static_cast<std::size_t>(i)]);
  EXPECT_EQ(TextAt(d, "Canvas/SlotPopUp/Card/ImageName"), person);
  EXPECT_TRUE(ObjectAt(d, "Canvas/SlotPopUp/Card/PictureOn")["active"].get<bool>());
  EXPECT_EQ(ObjectAt(d, "Canvas/SlotPopUp/Card/PictureOn/Picture")["sprite"], picture);
  EXPECT_EQ(TextAt(d, "Canvas/SlotPopUp/Card/DateButton/Text"), "데이트하기");
  EXPECT_EQ(game.Send("quit"), kOk);
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
