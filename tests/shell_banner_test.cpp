// The notice banner and the once-only popups: the date text, the new-app popup and the badges
// across runs, the promotion pause dates, and the banner's pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/TextMove.h"
#include "shell_fixture.h"

namespace lumi {
namespace {

constexpr const char* kPopup = "Canvas/NewAppPopUp";
const std::vector<std::string> kBadges = {"Canvas/Badges/StartNew", "Canvas/Badges/AppNew", "Canvas/Badges/IdealNew"};
const char* const kNoticeTexts[3] = {"♥기다리셨던 데이트 장소인 워터파크와 야구장이 추가되었어요♥",
                                     "♥원하는 이상형을 선택하여 만날 수 있는 방법이 생겼어요♥",
                                     "♥새로운 이상형분들이 추가되었습니다. 누굴까요?♥"};

class ShellBanner : public testing::ShellTest {
 protected:
  int Stored(const char* key) { return engine.prefs().GetInt(key); }
  // Every badge shown (true), every one hidden (false); a mix fails.
  bool BadgesShown() {
    int shown = 0;
    for (auto& b : kBadges) shown += Active(b);
    EXPECT_TRUE(shown == 0 || shown == 3) << shown << " badges shown";
    return shown == 3;
  }
  // A new run of the app: the class-wide values start again, the store stays.
  void NewRun() { testing::ResetShellRun(); }
  TextMove* Banner() { return engine.FindComponent<TextMove>(); }
};

TEST(ShellDay, TheDateIsWrittenWithoutLeadingZeros) {
  struct Case {
    LocalDate d;
    const char* text;
  } cases[] = {
      {{2020, 11, 18}, "20201118"}, {{2021, 1, 5}, "202115"}, {{2019, 12, 31}, "20191231"}, {{2024, 2, 29}, "2024229"}};
  for (const Case& c : cases) EXPECT_EQ(TextMove::DayText(c.d), c.text);
}

TEST_F(ShellBanner, ThePopupShowsInTheFirstTenRunsAndTheBadgesGoFromThe21st) {
  for (int run = 1; run <= 22; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    NewRun();
    for (int entry = 1; entry <= 2; ++entry) {
      SCOPED_TRACE("entry " + std::to_string(entry));
      Open("메인화면");
      EXPECT_EQ(TextMove::day(), "2024517");
      EXPECT_EQ(Active(kPopup), entry == 1 && run <= 10);
      EXPECT_EQ(Stored(TextMove::kPopUpRunsKey), std::min(run, 10));
      EXPECT_EQ(Stored(TextMove::kBadgeRunsKey), std::min(run, 21));
      EXPECT_EQ(BadgesShown(), run <= 20);
      if (Active(kPopup)) Press("Canvas/NewAppPopUp/Card/CloseButton");
      EXPECT_FALSE(Active(kPopup));
    }
  }
}

TEST_F(ShellBanner, CountersAtTheEdgesBeforeARun) {
  struct Case {
    int popupRuns, badgeRuns;  // stored before the run
    bool popup, badges;
    int popupAfter, badgeAfter;
  } cases[] = {{9, 0, true, true, 10, 1},
               {10, 19, false, true, 10, 20},
               {10, 20, false, false, 10, 21},
               {10, 21, false, false, 10, 21},
               {-3, 500, true, false, -2, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.popupRuns) + " / " + std::to_string(c.badgeRuns));
    NewRun();
    engine.prefs().SetInt(TextMove::kPopUpRunsKey, c.popupRuns);
    engine.prefs().SetInt(TextMove::kBadgeRunsKey, c.badgeRuns);
    Open("메인화면");
    EXPECT_EQ(Active(kPopup), c.popup);
    EXPECT_EQ(BadgesShown(), c.badges);
    EXPECT_EQ(Stored(TextMove::kPopUpRunsKey), c.popupAfter);
    EXPECT_EQ(Stored(TextMove::kBadgeRunsKey), c.badgeAfter);
  }
}

// A player who asks not to see the popup again does not see it on later runs.
TEST_F(ShellBanner, DoNotShowAgainIsHonouredOnLaterRuns) {
  Open("메인화면");
  ASSERT_TRUE(Active(kPopup));
  Press("Canvas/NewAppPopUp/Card/NotAgainButton");
  EXPECT_FALSE(Active(kPopup));
  EXPECT_EQ(Clicks(), 1);
  EXPECT_EQ(Stored(TextMove::kNotAgainKey), 1);
  for (int run = 2; run <= 3; ++run) {
    NewRun();
    Open("메인화면");
    EXPECT_FALSE(Active(kPopup));
    EXPECT_EQ(Stored(TextMove::kPopUpRunsKey), 1) << "a popup not shown is not counted";
    EXPECT_EQ(Stored(TextMove::kBadgeRunsKey), run) << "the badges are counted as before";
  }
  // The plain close button asks nothing of later runs.
  engine.prefs().DeleteAll();
  NewRun();
  Open("메인화면");
  Press("Canvas/NewAppPopUp/Card/CloseButton");
  EXPECT_EQ(Clicks(), 1);
  EXPECT_FALSE(engine.prefs().HasKey(TextMove::kNotAgainKey));
  NewRun();
  Open("메인화면");
  EXPECT_TRUE(Active(kPopup));
}

TEST_F(ShellBanner, OnThePromotionPauseDatesNothingIsShownCountedOrHidden) {
  struct Case {
    LocalDate date;
    bool pause;
  } cases[] = {{{2020, 11, 17}, false}, {{2020, 11, 18}, true}, {{2020, 11, 19}, true}, {{2020, 11, 20}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(TextMove::DayText(c.date));
    NewRun();
    engine.prefs().SetInt(TextMove::kPopUpRunsKey, 5);
    engine.prefs().SetInt(TextMove::kBadgeRunsKey, 25);
    engine.SetDate(c.date);
    Open("메인화면");
    EXPECT_EQ(TextMove::day(), TextMove::DayText(c.date));
    EXPECT_EQ(Text("Canvas/Banner/Text"), kNoticeTexts[0]);
    EXPECT_EQ(Active(kPopup), !c.pause);
    EXPECT_EQ(BadgesShown(), c.pause);
    EXPECT_EQ(Stored(TextMove::kPopUpRunsKey), c.pause ? 5 : 6);
    EXPECT_EQ(TextMove::MatchPopUp(), !c.pause);
    EXPECT_EQ(TextMove::MatchPopUp2(), false) << "the badge counter is past 20 either way";
  }
}

TEST_F(ShellBanner, OnAnotherScreenTheCountersAdvanceButTheBadgesStay) {
  engine.prefs().SetInt(TextMove::kBadgeRunsKey, 20);
  Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
      {"name": "Banner", "components": [{"class": "TextMove", "fields": {"Text1": "Canvas/Text", "Menupop2": "Canvas/Pop",
                                                                         "NewText": ["Canvas/New"]}}]},
      {"name": "Text", "label": {"text": ""}},
      {"name": "Pop", "active": false},
      {"name": "New"}]}]})",
       "결과보기");
  Frames(1);
  EXPECT_EQ(Stored(TextMove::kBadgeRunsKey), 21);
  EXPECT_EQ(Stored(TextMove::kPopUpRunsKey), 1);
  EXPECT_TRUE(Active("Canvas/Pop"));
  EXPECT_TRUE(Active("Canvas/New"));
  // The same run on the main menu: nothing counted again, the badges go there.
  Open("메인화면");
  EXPECT_FALSE(Active(kPopup));
  EXPECT_FALSE(BadgesShown());
  EXPECT_EQ(Stored(TextMove::kBadgeRunsKey), 21);
}

// Frames of 1/60 s (32-bit float steps): from the scene's x = 470 to the first wrap, and a whole
// pass from 1500 back to 1500 (2100 units at 175 a second are 720 frames exactly; the rounding of
// the steps makes it one more).
constexpr int kFirstPassFrames = 367;
constexpr int kPassFrames = 721;

TEST_F(ShellBanner, EachPassShowsTheNextNoticeAndTakesTheSameFramesOnAnyScreen) {
  for (auto [w, h] : {std::pair{720, 1280}, std::pair{450, 800}, std::pair{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    NewRun();
    engine.SetScreen(w, h);
    Open("메인화면");
    TextMove* t = Banner();
    RectTransform& x1 = At("Canvas/Banner/Text")->transform;
    EXPECT_EQ(t->NoticeIndex(), 0);
    // The first pass starts where the scene puts the banner.
    EXPECT_FLOAT_EQ(x1.position().x, 470 - TextMove::kSpeed * Engine::kFixedStep)
        << "one frame from where the scene puts it";
    int first = 1;  // the opening frame
    while (t->NoticeIndex() == 0 && first < 5000) {
      Frames(1);
      ++first;
    }
    EXPECT_EQ(first, kFirstPassFrames);
    for (int pass = 1; pass <= 4; ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass));
      EXPECT_EQ(t->NoticeIndex(), pass % 3);
      EXPECT_EQ(Text("Canvas/Banner/Text"), kNoticeTexts[pass % 3]);
      EXPECT_EQ(x1.position().x, 1500);
      int frames = 0;
      while (t->NoticeIndex() == pass % 3 && frames < 5000) {
        Frames(1);
        ++frames;
      }
      EXPECT_EQ(frames, kPassFrames);
    }
  }
}

TEST(ShellBannerLongFrame, ALongFrameStillWrapsOnceToExactly1500) {
  testing::ResetShellRun();
  EngineOptions o = testing::TestOptions();
  o.fixedStep = false;
  Engine engine(o);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  engine.SetDate({2024, 5, 17});
  ASSERT_TRUE(engine.LoadSceneNow("메인화면", error)) << error;
  engine.Tick(Engine::kFixedStep);
  TextMove* t = engine.FindComponent<TextMove>();
  RectTransform& x1 = engine.FindPath("Canvas/Banner/Text")->transform;
  x1.SetPosition({-590, x1.position().y, 0});
  engine.Tick(1.0f);  // as long as a frame gets
  EXPECT_EQ(x1.position().x, 1500);
  EXPECT_EQ(t->NoticeIndex(), 1);
  EXPECT_EQ(engine.FindPath("Canvas/Banner/Text")->label->text, kNoticeTexts[1]);
  testing::ResetShellRun();
}

}  // namespace
}  // namespace lumi
