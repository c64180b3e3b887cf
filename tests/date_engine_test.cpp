// The date engine on the real date screen: frame counts of the timed steps, choice panels, the
// fades and scene ends, the slide-out's rules, the phone ring, the start-up and its advertisements.
#include <gtest/gtest.h>

#include <algorithm>

#include "date_fixture.h"
#include "results/LoadPoupScipt.h"

namespace lumi {
namespace {

using testing::Access;
using testing::DateTest;

constexpr float kDt = 1.0f / 60.0f;

// Every script's wait on a timed step, in frames of 1/60 s with the 32-bit float arithmetic.
TEST_F(DateTest, FrameCountsOfTheTimedSteps) {
  Open();
  // The first fade-in: from the scene's first frame until the next-step button shows.
  int frames = 0;
  while (!dm->NextButton->activeSelf() && frames < 100) engine.Tick(), ++frames;
  EXPECT_EQ(frames, 41);
  EXPECT_EQ(Access::alpha(*dm), 0);
  EXPECT_LT(dm->Fade->color.a, 0);  // the cover's last step went past 0 and is left there
  EXPECT_NEAR(dm->Fade->color.a, -0.025f, 1e-4);

  struct Case {
    const char* what;
    void (*start)(DateManager&);
    int frames;
  } cases[] = {
      {"pop-in", Access::StartPopIn, 24}, {"slide-out", Access::StartSlideOut, 36}, {"zoom", Access::StartZoom, 91}};
  Access::SetScene(*dm, "");  // no script runs; only the sequence moves
  for (const Case& c : cases) {
    Access::Next(*dm) = 13;
    Access::count(*dm) = 0;
    dm->NextButton->SetActive(false);
    c.start(*dm);
    frames = 0;
    while (!dm->NextButton->activeSelf() && frames < 200) engine.Tick(), ++frames;
    EXPECT_EQ(frames, c.frames) << c.what;
  }

  // The panel's pop: 16 calls from 0.35 to full width.
  Open();
  Settle();
  for (int i = 0; i < 4; ++i) Press();  // the panel of step 4 opens in the frame of this press
  ASSERT_NE(OpenPanel(), nullptr);
  int pops = 1;
  while (dm->RectT->localScale.x < 1 && pops < 100) engine.Tick(), ++pops;
  EXPECT_EQ(pops, 16);

  // A fade-out: from the first frame of the last step to the scene end.
  Access::Next(*dm) = 23;
  frames = 0;
  while (Scene() == "myRoomScene" && frames < 100) engine.Tick(), ++frames;
  EXPECT_EQ(frames, 41);
}

TEST_F(DateTest, AChoiceShowsTheNextBeatInTheFrameItIsTakenAndThePanelSoundsOnce) {
  Open();
  Settle();
  TakeSounds();
  for (int i = 0; i < 4; ++i) Press();
  ASSERT_EQ(PanelLabels(), (std::vector<std::string>{"예쁘게묶은머리", "자연스럽게푼머리", "올림머리", "독특한머리"}));
  EXPECT_FALSE(Shown("Canvas/NextButton"));
  Frames(30);
  // The tap: the pointer goes down in one frame, the click comes in the next, and that frame's
  // script already shows step 5.
  Pick("자연스럽게푼머리");
  EXPECT_EQ(Next(), 5);
  EXPECT_EQ(Style(0), "자연스럽게푼머리");
  EXPECT_EQ(
      Narr(),
      "음 데이트 땐 자연스럽게푼머리가 딱이지~\n하긴 뭘 해도 어울리긴 하지만!\n(귀여운 공주병이 발동하셨습니다^^.)");
  EXPECT_EQ(OpenPanel(), nullptr);
  EXPECT_TRUE(Shown("Canvas/NextButton"));
  EXPECT_FLOAT_EQ(DateManager::HandOver().addX_2, 0.35f);
  Frames(10);
  auto sounds = TakeSounds();
  EXPECT_EQ(CountOf(sounds, "sfx/start"), 1);
  EXPECT_EQ(CountOf(sounds, "sfx/button"), 5);  // four presses and the panel button

  // The next panel opens with its own sound; its press is taken by it alone.
  Press();
  Press();
  ASSERT_NE(OpenPanel(), nullptr);
  EXPECT_EQ(CountOf(TakeSounds(), "sfx/start"), 1);
  Pick("맘대로스타일링");
  EXPECT_EQ(Next(), 8);
  EXPECT_EQ(Narr(), "맘대로스타일링이 오늘따라 너무\n잘 어울리잖아!!! 좋아 이걸로 결정!");
}

TEST_F(DateTest, APressOnAControlWithoutThePanelTagOnlyPlaysTheButtonSound) {
  Open();
  Settle();
  for (int i = 0; i < 4; ++i) Press();
  ASSERT_NE(OpenPanel(), nullptr);
  // A control named like a panel button but without the tag, bound to the same operation.
  GameObject* stray = engine.CreateObject("Button1");
  stray->transform.size = {100, 100};
  Button& b = stray->AddButton();
  b.binding = "DateManager.ButtonNameCheak";
  b.onClick = [this] { dm->ButtonNameCheak(); };
  TakeSounds();
  engine.PointerDown(stray);
  engine.Tick();
  engine.PointerUp(stray);
  Frames(5);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"sfx/button"});
  EXPECT_EQ(Next(), 4);
  EXPECT_EQ(Style(0), "");
  EXPECT_NE(OpenPanel(), nullptr);
  EXPECT_FALSE(Access::ButtonName(*dm).has_value());
  // The tagged button of the same name is taken.
  Tap("Canvas/GameView/Choices/Chice4/Button1");
  EXPECT_EQ(Style(0), "예쁘게묶은머리");
  EXPECT_EQ(Next(), 5);
}

TEST_F(DateTest, AFadeOutEndsTheSceneAndALaterSceneFadesInInTheSameFrame) {
  Open();
  Settle();
  Access::Next(*dm) = 22;
  engine.Tick();
  ASSERT_TRUE(Access::FadeOnOff(*dm));
  Press();  // step 23: the scene end
  int frames = 2;
  while (Scene() == "myRoomScene" && frames < 100) {
    // From the first frame of the fade-out the narration and the next-step button are gone.
    EXPECT_FALSE(dm->MainText->enabled);
    EXPECT_FALSE(Shown("Canvas/NextButton"));
    EXPECT_FALSE(Access::SceneEnd(*dm));
    engine.Tick(), ++frames;
  }
  // The hand-over frame: the room cleared its flag; the departure, later in the order, ran its
  // step 0 in the same frame, whose first fade-in step cleared `SceneEnd`.
  EXPECT_EQ(frames, 42);
  EXPECT_EQ(Scene(), "goDateScene");
  EXPECT_EQ(Next(), 0);
  EXPECT_FALSE(Access::SceneEnd(*dm));
  EXPECT_FLOAT_EQ(Access::alpha(*dm), 1 - kDt * 1.5f);
  EXPECT_FLOAT_EQ(dm->Fade->color.a, 1 - kDt * 1.5f);
  EXPECT_EQ(dm->BackgroundName->text, "집앞골목");
  EXPECT_FALSE(dm->MainText->enabled);
  // The narration comes back when the fade-in completes.
  if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
  Frames(40);
  EXPECT_TRUE(dm->MainText->enabled);
  EXPECT_TRUE(Shown("Canvas/NextButton"));
}

TEST_F(DateTest, TheSlideOutBringsBackTheNextStepButtonAndTheStampByItsRules) {
  struct Case {
    bool resultScene, resultScene2;
    int next;
    bool nextButton, stamp;
  } cases[] = {{false, false, 13, true, false},
               {true, false, 11, false, false},
               {false, false, 9, false, false},
               {false, true, 11, true, true}};
  for (const Case& c : cases) {
    Open();
    Settle();
    Access::SetScene(*dm, "");
    Access::resultScene(*dm) = c.resultScene;
    Access::resultScene2(*dm) = c.resultScene2;
    Access::Next(*dm) = c.next;
    TakeSounds();
    Access::StartSlideOut(*dm);
    EXPECT_FALSE(Shown("Canvas/NextButton"));
    EXPECT_EQ(TakeSounds(), std::vector<std::string>{"sfx/end"});
    Frames(60);
    EXPECT_EQ(Shown("Canvas/NextButton"), c.nextButton) << c.next << " " << c.resultScene << c.resultScene2;
    EXPECT_EQ(Shown("Canvas/GameView/ResultDoJang"), c.stamp) << c.next;
    EXPECT_EQ(Next(), c.next);  // the slide-out leaves the step alone
    EXPECT_NEAR(std::abs(dm->RectPhotoImage->localPosition.x), 600, 17);
  }
}

TEST_F(DateTest, ThePhoneRingsEveryTwentyFramesWhateverTheFrameTimeAndStopsWhenAnswered) {
  Open();
  Settle();
  Access::Next(*dm) = 9;
  engine.SetFixedStep(false);  // frames of 1/30 s: the ring still counts frames
  engine.Tick(1.0f / 30);
  EXPECT_EQ(Next(), 10);
  EXPECT_TRUE(Shown("Canvas/GameView/Phone"));
  EXPECT_EQ(Narr(), "따르릉 따르릉~(전화벨 소리)");
  TakeSounds();
  auto rings = [&] { return CountOf(TakeSounds(), "sfx/nextpage"); };
  for (int i = 0; i < 19; ++i) engine.Tick(1.0f / 30);
  EXPECT_EQ(rings(), 0);
  EXPECT_GT(dm->RectPhone->localScale.x, 1);  // grows for ten frames, then shrinks
  engine.Tick(1.0f / 30);
  EXPECT_EQ(rings(), 1);
  for (int i = 0; i < 80; ++i) engine.Tick(1.0f / 30);
  EXPECT_EQ(rings(), 4);
  engine.SetFixedStep(true);
  Press();  // 11: the call goes on
  EXPECT_EQ(Next(), 11);
  Frames(20);
  EXPECT_EQ(rings(), 1);
  Press();  // 12: answered
  Frames(1);
  EXPECT_EQ(dm->RectPhone->localScale, (Vec3{1, 1, 1}));
  Frames(60);
  EXPECT_EQ(rings(), 0);
  EXPECT_EQ(dm->RectPhone->localScale, (Vec3{1, 1, 1}));
  // The icon stays until step 21.
  for (int step = 13; step <= 20; ++step) {
    Access::Next(*dm) = step;
    engine.Tick();
    EXPECT_TRUE(Shown("Canvas/GameView/Phone")) << step;
  }
  Access::Next(*dm) = 21;
  engine.Tick();
  EXPECT_FALSE(Shown("Canvas/GameView/Phone"));
  EXPECT_FALSE(Shown("Canvas/GameView/TalkBox"));
}

int Shows(Recording& r) {
  int n = 0;
  for (auto& c : r.adCalls.Take().first)
    if (c.size() > 5 && c.compare(c.size() - 5, 5, " show") == 0 && c.rfind("interstitial", 0) == 0) ++n;
  return n;
}
int Logged(Recording& r, const std::string& line) {
  auto lines = r.logs.Take().first;
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(DateTest, StartUpTakesASavedSlotsPartnerAndPlacesTheAdvertisementByTheWayIn) {
  Sprite picture = engine.resources().LoadSprite(engine.resources().SpriteKeysIn("여_섹시함").front());
  struct Case {
    bool loadStart;
    std::string pass;
    int typeAfter;
    bool maleAfter;
  } cases[] = {
      {false, "", 1, true}, {true, "여_섹시함", 3, false}, {true, "남_다정함", 2, true}, {true, "남_멋짐", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pass);
    PreloadAds();
    recorded.logs.Take();
    recorded.adCalls.Take();
    DateManager::HandOver().yourType = 1;
    DateManager::HandOver().Male = true;
    DateManager::HandOver().myName = "지수";
    DateManager::HandOver().yourName = "서준";
    DateManager::HandOver().Picture = engine.resources().LoadSprite("남_귀여움/서준");
    DateManager::HandOver().LoadStart = c.loadStart;
    LoadPoupScipt::MyName() = "민호";
    LoadPoupScipt::ShownImageName() = "하윤";
    LoadPoupScipt::ShownPicture() = picture;
    LoadPoupScipt::ShownPass() = c.pass;
    OpenScene();
    for (int round = 0; round < 2; ++round) {  // the second round: after AgainButton
      engine.Tick();
      EXPECT_EQ(DateManager::HandOver().yourType, c.typeAfter);
      EXPECT_EQ(DateManager::HandOver().Male, c.maleAfter);
      EXPECT_EQ(DateManager::HandOver().myName, c.loadStart ? "민호" : "지수");
      EXPECT_EQ(DateManager::HandOver().yourName, c.loadStart ? "하윤" : "서준");
      EXPECT_EQ(dm->PhotoImage->sprite, c.loadStart ? picture : engine.resources().LoadSprite("남_귀여움/서준"));
      EXPECT_EQ(Logged(recorded, "전면광고"), c.loadStart ? 1 : 0);
      EXPECT_EQ(Shows(recorded), c.loadStart ? 1 : 0);
      EXPECT_EQ(engine.ads().InterstitialShowing(), c.loadStart);
      if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
      // The room's end: the advertisement of a date from the result screen.
      Frames(60);
      Access::Next(*dm) = 23;
      for (int i = 0; i < 45 && !engine.ads().InterstitialShowing(); ++i) engine.Tick();
      EXPECT_EQ(Scene(), "goDateScene");
      EXPECT_EQ(Logged(recorded, "전면광고"), c.loadStart ? 0 : 1);
      EXPECT_EQ(Shows(recorded), c.loadStart ? 0 : 1);
      if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
      Frames(60);  // the next ad loads
      TakeSounds();
      dm->EndButton->SetActive(true);
      Tap("Canvas/GameView/EndButton/AgainButton");  // the new screen comes at the end of the frame
      auto sounds = TakeSounds();
      EXPECT_EQ(CountOf(sounds, "sfx/button"), 1);
      EXPECT_EQ(CountOf(sounds, "music/date"), 1);  // the date's track starts again
      dm = engine.FindComponent<DateManager>();
      ASSERT_NE(dm, nullptr);
      EXPECT_EQ(Scene(), "");  // fresh: its start-up runs in the next frame
      recorded.logs.Take();
      recorded.adCalls.Take();
    }
  }
}

// A date opened straight on its screen (the developer's scene jump) has no names handed over: it
// names both "???", as an empty name field does; names handed over stay as they are.
TEST_F(DateTest, ADateWithNobodyHandedOverNamesBothAsAnEmptyNameFieldDoes) {
  struct Case {
    const char *me, *you, *place, *meAfter, *youAfter;
  } cases[] = {
      {"", "", "???의방", "???", "???"},
      {"지수", "", "지수의방", "지수", "???"},
      {"지수", "서준", "지수의방", "지수", "서준"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.me) + "/" + c.you);
    Open(testing::Who(c.me, c.you, "남_귀여움/서준", 1, true));
    Settle();
    EXPECT_EQ(dm->BackgroundName->text, c.place);
    EXPECT_EQ(dm->State().myName, c.meAfter);
    EXPECT_EQ(dm->State().yourName, c.youAfter);
    EXPECT_EQ(DateManager::HandOver().yourName, c.youAfter) << "who speaks the bubble's lines";
  }
}

TEST_F(DateTest, TheSeaWishIsStoredAsHaeundaeWithOneDraw) {
  Open();
  testing::Walk w;
  w.choices = {"올림머리", "청바지와니트티", "바다보고싶어"};
  Play(w, [&] { return Next() == 16; });
  ASSERT_EQ(Next(), 16);
  EXPECT_EQ(Talk(), "시원한 바다가 보고 싶다고?!");
  EXPECT_EQ(Style(2), "바다보고싶어");
  EXPECT_EQ(Narr(), "(전화기에서 서준의 목소리가 들려온다.)");
  // A second draw at step 17 would take the out-of-range value and report it.
  engine.TakeRigErrors();
  Rig({1, 99});
  Press();
  Frames(10);
  EXPECT_TRUE(engine.TakeRigErrors().empty());
  EXPECT_EQ(Next(), 18);
  EXPECT_EQ(Style(2), "해운대");
  EXPECT_EQ(Talk(), "바다 하면 역시 부산 해운대지!\n기차역에서 만나서 같이 기차 타고 가자^^");
}

// The departure's travel table and the route table: where the way does not fit, the panel comes
// back and the new choice overwrites the old.
TEST_F(DateTest, TheTravelTableAndTheRouteTable) {
  struct Case {
    const char* place;
    std::vector<std::string> ways;  // the last one fits
    const char* lateNarration;      // step 3 of a way that does not fit
    const char* step3;
    const char* step4;
    const char* flag;
    const char* music;
  } cases[] = {
      {"영화관",
       {"걸어가자", "버스를이용"},
       "그러기엔 시간이 부족해...\n버스나 지하철을 타고 가자!",
       "역시 버스를이용해서\n약속 장소로 가는 게 좋겠다.",
       "빨리 가자~ 우리 서준 만나러!",
       "movieScene",
       nullptr},
      {"바다보고싶어",
       {"뛰어가자", "지하철을이용"},
       "그러기엔 시간이 부족해...\n버스나 지하철을 타고 가자!",
       "역시 지하철을이용해서\n약속 장소로 가는 게 좋겠다.",
       "서준과 바다 보러 기차역으로!",
       "seaScene",
       "music/event"},
      {"노래방",
       {"버스를이용", "뛰어가자"},
       "먼 거리도 아니고 여유가 있으니 상쾌한 마음으로 걸어가자~",
       "약속 장소가 우리집에서 멀지 않으니 걸어가도 될 것 같다",
       "이제 곧 만난다 우리 서준 ^^",
       "songScene",
       nullptr},
      {"노래방",
       {"지하철을이용", "걸어가자"},
       "먼 거리도 아니고 여유가 있으니 상쾌한 마음으로 걸어가자~",
       "먼 거리도 아니고 여유가 있으니 상쾌한 마음으로 걸어가자~",
       "이제 곧 만난다 우리 서준 ^^",
       "songScene",
       nullptr},
      {"워터파크",
       {"버스를이용"},
       nullptr,
       "역시 버스를이용해서\n약속 장소로 가는 게 좋겠다.",
       "빨리 가자~ 우리 서준 만나러!",
       "WaterParkScene",
       "music/event2"},
      {"놀이공원",
       {"뛰어가자", "걸어가자", "지하철을이용"},
       "그러기엔 시간이 부족해...\n버스나 지하철을 타고 가자!",
       "역시 지하철을이용해서\n약속 장소로 가는 게 좋겠다.",
       "빨리 가자~ 우리 서준 만나러!",
       "parkScene",
       nullptr},
      {"야구장",
       {"버스를이용"},
       nullptr,
       "역시 버스를이용해서\n약속 장소로 가는 게 좋겠다.",
       "빨리 가자~ 우리 서준 만나러!",
       "baesBallScene",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " " + c.ways.back());
    Open();
    testing::Walk w;
    w.choices = {"올림머리", "청바지와니트티", c.place};
    Play(w, [&] { return Scene() == "goDateScene" && OpenPanel(); });
    ASSERT_EQ(Next(), 2);
    for (std::size_t i = 0; i < c.ways.size(); ++i) {
      Pick(c.ways[i]);
      EXPECT_EQ(Next(), 3);
      EXPECT_EQ(Style(3), c.ways[i]);
      const bool fits = i + 1 == c.ways.size();
      EXPECT_EQ(Narr(), fits ? c.step3 : c.lateNarration);
      Press();
      if (!fits) {
        EXPECT_EQ(Next(), 2);  // the panel opens again in the next frame
        Settle();
        EXPECT_NE(OpenPanel(), nullptr);
      }
    }
    EXPECT_EQ(Next(), 4);
    EXPECT_EQ(Narr(), c.step4);
    TakeSounds();
    Press();
    Settle();
    EXPECT_EQ(Scene(), c.flag);
    EXPECT_EQ(Next(), 0);
    auto sounds = recorded.sounds.Take().first;
    auto music = std::find_if(sounds.begin(), sounds.end(), [](auto& s) { return s.clip.rfind("music/", 0) == 0; });
    if (c.music) {
      ASSERT_NE(music, sounds.end());
      EXPECT_EQ(music->clip, c.music);
      EXPECT_FLOAT_EQ(music->volume, 0.7f);
      EXPECT_TRUE(dm->gameObject()->GetComponent<AudioSource>()->loop);
    } else {
      EXPECT_EQ(music, sounds.end());
    }
  }
}

}  // namespace
}  // namespace lumi
