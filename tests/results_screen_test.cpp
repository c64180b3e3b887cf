// The result screen: the picture of the result, the chance counter and the chance draw, the
// share message, the hand-over to the date, the screen without a test result, the name fields,
// the candidate list and the forwarding screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "date/DateManager.h"
#include "results_fixture.h"
#include "shell/OnOffItem.h"
#include "shell/OnOffItem1.h"

namespace lumi {
namespace {

// Preference key of the chance counter. Tests that need a pick store 9 here first, because opening
// the result screen adds one and the pick popup needs 10.
constexpr const char* kChance = "찬스뽑기";
constexpr const char* kCountPopup = "Canvas/ChanceCountPopUp";
constexpr const char* kNamePopup = "Canvas/ChanceNamePopUp";
constexpr const char* kNameField = "Canvas/ChanceNamePopUp/Card/Input";
constexpr const char* kNameInfo = "Canvas/ChanceNamePopUp/Card/NameInfo";

// The date hand-over is class-wide and outlives the engine of a single test, so this fixture
// clears it as well as the result values that its base resets.
class ResultScreen : public testing::ResultsTest {
 protected:
  // The base clean-up knows nothing of the hand-over. Without these lines a name, picture or type
  // from one test would still be there in the next.
  void TearDown() override {
    DateManager::HandOver().myName.clear();
    DateManager::HandOver().yourName.clear();
    DateManager::HandOver().yourType = 0;
    DateManager::HandOver().Male = false;
    DateManager::HandOver().Picture = nullptr;
    DateManager::HandOver().LoadStart = false;
    ResultsTest::TearDown();
  }
  // Needs the result screen open, as the gift object is used unchecked. A missing pulse component
  // counts as not pulsing.
  bool Pulsing() {
    auto* pulse = At("Canvas/ChanceBox/Gift")->GetComponent<OnOffItem1>();
    return pulse && pulse->enabled();
  }
  // The notice is shown and hidden through its label's enabled flag, so Active() on the object
  // would not answer this.
  bool NameInfoShown() { return At(kNameInfo)->label->enabled; }
  // A chance pick of `name` through the name-entry popup.
  void Pick(const std::string& name) {
    // Needs the counter at 10. Below that the gift opens the count popup instead, and the
    // assertion leaves this helper but not the calling test.
    Tap("Canvas/ChanceBox/Gift");
    ASSERT_TRUE(Active(kNamePopup));
    Type(kNameField, name);
    Tap("Canvas/ChanceNamePopUp/Card/PickButton");
  }
  // A name of `list` that no picture of `others` carries.
  static std::string NameOnlyIn(const std::vector<Sprite>& list,
                                const std::vector<const std::vector<Sprite>*>& others) {
    // Takes the first match in list order. The result is empty when every name also occurs in the
    // other lists, so callers assert that it is not.
    for (auto& s : list) {
      bool elsewhere = false;
      for (auto* o : others)
        for (auto& t : *o) elsewhere = elsewhere || t->name == s->name;
      if (!elsewhere) return s->name;
    }
    return "";
  }
};

// The tens digit of the code gives the sex (1 man, 2 woman). The sex picture is that of the other
// sex, while the info line and the name popup speak of the tested one.
TEST_F(ResultScreen, ShowsAPersonOfTheTestedTypeWithTheSexLines) {
  struct Case {
    int code;
    const char* folder;
    const char* sexPicture;
    const char* sexInfo;
    const char* sex;
  } cases[] = {{10, "남_귀여움", "ui/sex_woman", "같은 남자 어때요?", "남자"},
               {12, "남_씩씩함", "ui/sex_woman", "같은 남자 어때요?", "남자"},
               {21, "여_청순함", "ui/sex_man", "같은 여자 어때요?", "여자"},
               {22, "여_섹시함", "ui/sex_man", "같은 여자 어때요?", "여자"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    OpenResult(c.code);
    const std::string key = SpriteKey("Canvas/Frame/Picture");
    // rfind with position 0 can match only at the start, so this is a prefix test: the key must
    // lie in the folder of the type.
    EXPECT_EQ(key.rfind(std::string(c.folder) + "/", 0), 0u) << key;
    // The person's name is the part of the sprite key after the slash: "남_귀여움/서준" shows "서준".
    EXPECT_EQ(Text("Canvas/Name"), key.substr(key.find('/') + 1));
    EXPECT_EQ(Result()->IdeaImage->key, key);
    EXPECT_EQ(SpriteKey("Canvas/SexPicture"), c.sexPicture);
    EXPECT_EQ(Text("Canvas/SexInfo"), c.sexInfo);
    EXPECT_EQ(Text("Canvas/ChanceNamePopUp/Card/Sex"), c.sex);
  }
}

TEST_F(ResultScreen, TheDrawCoversTheWholeListOfTheType) {
  OpenResult(20);
  const std::vector<Sprite> list = Result()->CuteGirlImage;  // a copy: the screen is opened again
  // With fewer than two pictures the first and last index would be the same and the loop would
  // prove nothing about the range.
  ASSERT_GE(list.size(), 2u);
  for (int index : {0, static_cast<int>(list.size()) - 1}) {
    // Has to come before the scene is opened, since the person is drawn during the opening. The
    // last index catches a draw whose upper bound is one short.
    engine.Rig({index});
    Open("결과보기");
    EXPECT_EQ(Text("Canvas/Name"), list[static_cast<std::size_t>(index)]->name);
  }
  EXPECT_TRUE(engine.TakeRigErrors().empty());
}

// Opening 9 still leads to the count popup, opening 10 is the first to allow a pick, and opening
// 11 leaves the counter at 10 with the pick still waiting.
TEST_F(ResultScreen, TheChanceCounterCountsOpeningsUpToTenAndRestartsAfterAPick) {
  for (int opening = 1; opening <= 11; ++opening) {
    SCOPED_TRACE("opening " + std::to_string(opening));
    OpenResult(11);
    const int expected = std::min(opening, 10);
    EXPECT_EQ(engine.prefs().GetInt(kChance), expected);
    EXPECT_EQ(Pulsing(), opening >= 10);
    Tap("Canvas/ChanceBox/Gift");
    EXPECT_EQ(Active(kCountPopup), opening < 10);
    EXPECT_EQ(Active(kNamePopup), opening >= 10);
    if (opening < 10) {
      EXPECT_EQ(Text("Canvas/ChanceCountPopUp/Card/Count"), std::to_string(opening));
    }
    Tap(opening < 10 ? "Canvas/ChanceCountPopUp/Card/CloseButton" : "Canvas/ChanceNamePopUp/Card/CloseButton");
    EXPECT_FALSE(Active(kCountPopup));
    EXPECT_FALSE(Active(kNamePopup));
  }

  // A pick: the counter goes to 0, the box stops pulsing, the chance button shows the counter.
  const std::string name = Result()->ToughBoyImage.back()->name;
  Tap("Canvas/ChanceBox/Gift");
  Type(kNameField, name);
  // Drops the sounds made so far, such as those of the gift tap, so that the check below sees
  // those of the pick alone.
  TakeSounds();
  Tap("Canvas/ChanceNamePopUp/Card/PickButton");
  EXPECT_EQ(Text("Canvas/Name"), name);
  // The default of -1 tells a stored 0 from a key that was deleted.
  EXPECT_EQ(engine.prefs().GetInt(kChance, -1), 0);
  EXPECT_FALSE(Active(kNamePopup));
  EXPECT_FALSE(Pulsing());
  EXPECT_TRUE(Result()->pass);
  // The confirm button plays no click of its own: the pick's two sounds only.
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"sfx/choice", "sfx/result"}));
  // The grow-in plays again from 0, without its delay, in the frame's own update.
  EXPECT_EQ(At("Canvas/Frame")->transform.localScale, (Vec3{0.02f, 0.04f, 1}));
  Tap("Canvas/ChanceBox/Gift");
  EXPECT_TRUE(Active(kCountPopup));
  EXPECT_EQ(Text("Canvas/ChanceCountPopUp/Card/Count"), "0");

  // Counting starts over from the stored 0, so this opening gives 1 and not 10.
  OpenResult(11);
  EXPECT_EQ(engine.prefs().GetInt(kChance), 1);
  EXPECT_FALSE(Pulsing());
}

TEST_F(ResultScreen, ChanceNamesMatchExactlyAndOnlyWithinTheTestedSex) {
  OpenResult(10);
  // Names are copied out of these lists before the loop, because each pass opens the screen again
  // and this pointer then belongs to the replaced scene.
  ResultPrint* rp = Result();
  const std::string man = rp->SharpBoyImage.front()->name;
  // A name carried by both a man and a woman would be found for either sex, so the cases that
  // expect a refusal need names unique to one sex.
  const std::string woman = NameOnlyIn(rp->SexyGirlImage, {&rp->CuteBoyImage, &rp->SharpBoyImage, &rp->ToughBoyImage});
  const std::string manOnly =
      NameOnlyIn(rp->ToughBoyImage, {&rp->CuteGirlImage, &rp->SharpGirlImage, &rp->SexyGirlImage});
  const std::string latin = "Haon";  // a man of the packaged lists written in Latin letters
  ASSERT_FALSE(woman.empty());
  ASSERT_FALSE(manOnly.empty());
  // Spaces around the name and a different letter case must both fail: "Haon" is found and "haon"
  // is not. The last three cases repeat the search on the woman's side.
  struct Case {
    bool man;
    std::string typed;
    bool found;
  } cases[] = {{true, man, true},    {true, man + " ", false}, {true, " " + man, false},
               {true, woman, false}, {true, latin, true},      {true, "haon", false},
               {false, woman, true}, {false, manOnly, false},  {false, latin, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.man ? "man: \"" : "woman: \"") + c.typed + "\"");
    engine.prefs().SetInt(kChance, 9);  // this opening makes it 10
    OpenResult(c.man ? 11 : 21);
    const std::string before = Text("Canvas/Name");
    Pick(c.typed);
    EXPECT_EQ(NameInfoShown(), !c.found);
    if (c.found) {
      EXPECT_EQ(Text("Canvas/Name"), c.typed);
      EXPECT_EQ(engine.prefs().GetInt(kChance), 0);
    } else {
      // A refused name costs nothing: the person stays, the counter keeps its 10 and the popup
      // remains open with an emptied field for another try.
      EXPECT_EQ(Text("Canvas/Name"), before);
      EXPECT_EQ(Text(kNameField), "");
      EXPECT_EQ(engine.prefs().GetInt(kChance), 10);
      EXPECT_TRUE(Active(kNamePopup));
      EXPECT_TRUE(Pulsing());
      // The next tap anywhere hides the notice again.
      engine.PointerDown(nullptr);
      // The pointer press takes effect in a frame's update, so one frame has to run before the
      // label is checked.
      Frames(1);
      EXPECT_FALSE(NameInfoShown());
    }
  }
}

TEST_F(ResultScreen, ShareUsesThePersonShownAlsoAfterAPick) {
  engine.prefs().SetInt(kChance, 9);
  OpenResult(12);
  const std::string shown = Text("Canvas/Name");
  Tap("Canvas/ShareButton");
  auto shares = recorded.shares.Take().first;
  ASSERT_EQ(shares.size(), 1u);
  const std::string line = "나의 이상형은 " + shown + "! 당신의 이상형은? ";
  EXPECT_EQ(shares[0].subject, line);
  EXPECT_EQ(shares[0].title, line);
  EXPECT_EQ(shares[0].text, engine.settings().OwnStorePageUrl);

  const std::string picked = Result()->CuteBoyImage.front()->name;
  // The message check after the pick means something only if the picked name differs from the
  // drawn one.
  ASSERT_NE(picked, shown);
  Pick(picked);
  Tap("Canvas/ShareButton");
  shares = recorded.shares.Take().first;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].subject, "나의 이상형은 " + picked + "! 당신의 이상형은? ");
}

TEST_F(ResultScreen, TheDateHandOverTakesTheNameThePersonAndTheTestedType) {
  struct Case {
    int code;
    const char* typed;
    const char* myName;
    int yourType;
  } cases[] = {{10, "", "???", 1}, {11, "민지", "민지", 2}, {12, "하늘", "하늘", 3},
               {20, "", "???", 1}, {21, "준호", "준호", 2}, {22, "가람", "가람", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both values start out different from what is expected, so the checks fail if the hand-over
    // leaves them untouched.
    DateManager::HandOver().LoadStart = true;
    DateManager::HandOver().yourType = 0;
    OpenResult(c.code);
    const Sprite shown = Result()->IdeaImage;
    Tap("Canvas/DateButton");
    ASSERT_TRUE(Active("Canvas/DateStartName"));
    Type("Canvas/DateStartName/Card/Input", c.typed);
    TakeSounds();
    // The call asks for the date scene. Made inside a frame, the load waits for the frame's end,
    // which leaves time to read the name written back into the field.
    InFrame([&] { Result()->DateButtonStart(); },
            [&] { EXPECT_EQ(Text("Canvas/DateStartName/Card/Input"), c.myName); });
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(DateManager::HandOver().myName, c.myName);
    EXPECT_EQ(DateManager::HandOver().yourName, shown->name);
    EXPECT_EQ(DateManager::HandOver().Picture, shown);
    EXPECT_EQ(DateManager::HandOver().Male, c.code < 20);
    EXPECT_EQ(DateManager::HandOver().yourType, c.yourType);
    EXPECT_FALSE(DateManager::HandOver().LoadStart);
    EXPECT_TRUE(Loaded("데이트하기"));
  }
}

// The date type comes from the tested code, not from the list of the picked person: code 10 still
// gives 1 after the pick, while name and picture are the picked ones.
TEST_F(ResultScreen, APickFromAnotherTypesListKeepsTheTestedTypeForTheDate) {
  engine.prefs().SetInt(kChance, 9);
  OpenResult(10);
  const Sprite other = Result()->ToughBoyImage.front();
  Pick(other->name);
  EXPECT_EQ(ResultPrint::IdeaTypeImage, 10);
  Tap("Canvas/DateButton");
  Tap("Canvas/DateStartName/Card/StartButton");
  EXPECT_EQ(DateManager::HandOver().yourType, 1);
  EXPECT_EQ(DateManager::HandOver().yourName, other->name);
  EXPECT_EQ(DateManager::HandOver().Picture, other);
}

// Opened without a test result (as through the forwarding screen): a neutral picture, no name,
// and the share, save and date buttons only click.
TEST_F(ResultScreen, WithoutATestResultItIsNeutralAndItsButtonsOnlyClick) {
  ResultPrint::IdeaTypeImage = 0;
  // A leftover value that must survive: it shows at the end that the start call wrote nothing to
  // the hand-over.
  DateManager::HandOver().yourType = 3;
  Open("결과로");
  ASSERT_EQ(engine.SceneName(), "결과보기");
  EXPECT_EQ(Result()->IdeaImage, nullptr);
  EXPECT_EQ(SpriteKey("Canvas/Frame/Picture"), "ui/portrait_none");
  EXPECT_EQ(Text("Canvas/Name"), "");
  TakeSounds();
  for (const char* button : {"Canvas/ShareButton", "Canvas/SaveButton", "Canvas/DateButton"}) {
    SCOPED_TRACE(button);
    Tap(button);
    EXPECT_EQ(Clicks(), 1);
  }
  EXPECT_TRUE(recorded.shares.Take().first.empty());
  EXPECT_FALSE(Active("Canvas/SavePopupTop"));
  EXPECT_FALSE(Active("Canvas/DateStartName"));
  // Called directly, since the popup holding its button stays closed here. The call itself must
  // also refuse to start without a person.
  Result()->DateButtonStart();
  EXPECT_EQ(engine.SceneName(), "결과보기");
  EXPECT_EQ(DateManager::HandOver().yourType, 3);
  Frames(60);  // and the screen keeps running
}

TEST_F(ResultScreen, NameFieldsKeepTenCharactersAndNoControls) {
  OpenResult(11);
  for (const char* field : {"Canvas/SavePopupTop/SaveStart/Input", "Canvas/DateStartName/Card/Input", kNameField}) {
    SCOPED_TRACE(field);
    // The escape character and the tab are dropped before the limit applies, so they use up none
    // of the ten places. The printable rest of the sequence, "[31m", stays and counts as four.
    Type(field, "가\x1b[31m나다\t라마바사아자차카타파하");
    EXPECT_EQ(Text(field), "가[31m나다라마바");
    // A base letter with a combining accent and two single Korean letters go in, and the composed
    // "é" and "하" come out, two characters in place of four.
    Type(field, "e\xcc\x81\xe1\x84\x92\xe1\x85\xa1");  // decomposed forms
    EXPECT_EQ(Text(field), "\xc3\xa9\xed\x95\x98");
  }
}

// Uses its own engine and runs no frame, so a frame count of 0 proves that the forwarding happened
// within the load call itself.
TEST(ResultForwarding, AScreenWithPassSceneIsReplacedBeforeItsFirstFrame) {
  Engine engine(testing::TestOptions());
  testing::Recorded recorded(engine);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  ASSERT_TRUE(engine.LoadSceneNow("결과로", error)) << error;
  EXPECT_EQ(engine.SceneName(), "결과보기");
  EXPECT_EQ(engine.frameCount(), 0);
  EXPECT_EQ(recorded.loads.Take().first, (std::vector<std::string>{"결과로", "결과보기"}));
  EXPECT_NE(engine.FindComponent<ResultPrint>(), nullptr);
}

TEST_F(ResultScreen, TheNameListShowsEveryCandidateAndScrollsAPageAtATime) {
  OpenResult(10);
  Tap("Canvas/ChanceBox/Gift");
  Tap("Canvas/ChanceCountPopUp/Card/CloseButton");
  Result()->NameListPopUpButton();
  Frames(1);
  ASSERT_TRUE(Active("Canvas/NameListPopUp"));
  const std::string P = "Canvas/NameListPopUp/Card/";
  // Splits at each newline and keeps the rest as a last entry, so "a\n" gives "a" and an empty
  // string. A stray trailing newline in a source list would thus show up as an empty name.
  auto lines = [](const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
      out.push_back(s.substr(start, nl - start));
    out.push_back(s.substr(start));
    return out;
  };
  const auto men = lines(Text(P + "Sources/Men"));
  const auto women = lines(Text(P + "Sources/Women"));
  // These totals follow the packaged scene. A change to the name lists also changes the page texts
  // expected below.
  EXPECT_EQ(men.size(), 137u);
  EXPECT_EQ(women.size(), 100u);
  EXPECT_EQ(std::count(men.begin(), men.end(), ""), 0);
  EXPECT_NE(Text(P + "Sources/Men").back(), '\n');

  // A null button reads the page as it was opened. The second press of the up button checks that
  // the first page does not scroll any further.
  struct Step {
    const char* button;
    std::size_t first, count;
    const char* page;
  } steps[] = {{nullptr, 0, 14, "1–14 / 137"},
               {"Men/DownButton", 14, 14, "15–28 / 137"},
               {"Men/UpButton", 0, 14, "1–14 / 137"},
               {"Men/UpButton", 0, 14, "1–14 / 137"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.page);
    if (s.button) Tap(P + s.button);
    std::vector<std::string> want(men.begin() + static_cast<long>(s.first),
                                  men.begin() + static_cast<long>(s.first + s.count));
    EXPECT_EQ(lines(Text(P + "Men/View")), want);
    EXPECT_EQ(Text(P + "Men/Page"), s.page);
  }
  // The last page stays full: six presses reach entry 85, and the next stops at 87 because 100 -
  // 14 = 86 entries come before it.
  for (int i = 0; i < 12; ++i) Tap(P + "Women/DownButton");  // past the end it stays on the last page
  EXPECT_EQ(lines(Text(P + "Women/View")), std::vector<std::string>(women.end() - 14, women.end()));
  EXPECT_EQ(Text(P + "Women/Page"), "87–100 / 100");
  // The two columns scroll separately, so the presses on the women's side leave the men on their
  // first page.
  EXPECT_EQ(Text(P + "Men/Page"), "1–14 / 137");
  Tap(P + "CloseButton");
  EXPECT_FALSE(Active("Canvas/NameListPopUp"));
}

}  // namespace
}  // namespace lumi
