// The sea route: the jumps that take two steps in one frame, the coin toss and the wish, the names
// in the sand, the video interlude with its reload of the date screen, and whole trips from the
// room to the grade for both sexes, in the test process and in the game process.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "app/video.h"
#include "date/SeaManager.h"
#include "date/wording.h"
#include "date_fixture.h"
#include "protocol_client.h"
#include "results/LoadPoupScipt.h"

namespace lumi {
namespace {

using nlohmann::json;
using testing::Access;
using testing::Partner;
using testing::Who;
using enum testing::What;

class SeaRoute : public testing::DateTest {
 protected:
  std::string Title() { return engine.settings().PromoTitle(4); }
  std::vector<std::string> Urls() { return recorded.urls.Take().first; }
  std::vector<std::string> Logs() { return recorded.logs.Take().first; }

  // From the last step of the beach: frames until the video scene has replaced the date screen.
  // The date's controller is gone from then on.
  void ToInterlude() {
    for (int i = 0; i < 120 && engine.SceneName() == "데이트하기"; ++i) engine.Tick();
    dm = nullptr;
    ASSERT_EQ(engine.SceneName(), "동영상씬");
  }
  // Waits for the close button and presses it; the date screen is loaded again (its first frame
  // not yet run).
  void CloseInterlude() {
    GameObject* close = At("Canvas/ClossButton");
    for (int i = 0; i < 300 && !close->activeInHierarchy(); ++i) engine.Tick();
    Tap("Canvas/ClossButton");
    ASSERT_EQ(engine.SceneName(), "데이트하기");
    dm = engine.FindComponent<DateManager>();
    ASSERT_NE(dm, nullptr);
  }
};

// ------------------------------------------------------------------ the jumps of one frame

TEST_F(SeaRoute, TheStorePromptsMoveTwoStepsInTheFrameOfTheAnswer) {
  struct Case {
    const char* scene;
    int step;  // the panel's step
    const char* answer;
    int after;  // Next in the frame of the answer
    bool opens;
  } cases[] = {
      {"seaScene6", 7, "다운받아볼까?\n(다운페이지이동)", 10, true},
      {"seaScene6", 7, "이미다운받았음\n(다음에받을께요)", 10, false},
      {"seaScene7", 5, "의견 남기기", 8, true},
      {"seaScene7", 5, "다음에 쓸께요", 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + c.answer);
    Enter(c.scene, c.step);
    ASSERT_NE(OpenPanel(), nullptr);
    Urls();
    TakeSounds();
    Pick(c.answer);
    EXPECT_EQ(Next(), c.after);
    EXPECT_EQ(Style(11), c.answer);
    EXPECT_EQ(OpenPanel(), nullptr);
    const auto sounds = TakeSounds();
    // The panel button's press, and the store link's own sound before its page.
    EXPECT_EQ(CountOf(sounds, "sfx/button"), c.opens ? 2 : 1);
    if (std::string(c.scene) == "seaScene6") {
      EXPECT_EQ(Urls(), c.opens ? std::vector<std::string>{engine.settings().PromoStorePageUrl(4)}
                                : std::vector<std::string>{});
      // Step 10's lines are already shown, with the game's title.
      EXPECT_EQ(Talk(), "그럼 우리 ‘" + Title() + "’ 2인 대결해서\n진 사람이 이긴 사람 소원 들어주기!");
      EXPECT_EQ(Picture(), "남_귀여움/서준");
    } else {
      EXPECT_EQ(Urls(),
                c.opens ? std::vector<std::string>{engine.settings().OwnStorePageUrl} : std::vector<std::string>{});
      // The train's picture pops in at once.
      EXPECT_EQ(Picture(), "event/37");
      EXPECT_FALSE(Shown("Canvas/GameView/TalkBox"));
      EXPECT_EQ(Talk(), "");
      EXPECT_EQ(CountOf(sounds, "sfx/result"), 1);
    }
    // Back from the page the script has moved on: it never opens again.
    Frames(60);
    EXPECT_TRUE(Urls().empty());
  }
}

TEST_F(SeaRoute, TheGameIsACoinTossAndOnlyTheWinnerWishes) {
  struct Case {
    int type;
    int toss;
    const char* wishTalk;  // step 16
  } cases[] = {
      {1, 0, "음... 내 소원은?\n지수가 항상 아프지 않고 건강하기"},
      {2, 0, "음... 내 소원은?\n지수가 늘 행복하면 좋아~"},
      // The sturdy partner's wish names the partner's own name, with no blank before it.
      {3, 0, "음... 내 소원은?\n자기 전에 꼭 서준 생각하기?"},
      {2, 1, "에이~ 그 정도야 쉽지!\n언제든지 들어줄게^^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.toss));
    Partner p;
    p.type = c.type;
    PreloadAds();
    Enter("seaScene6", 10, p);
    Press();  // 11: the game is played
    EXPECT_EQ(Picture(), "event/36");
    EXPECT_EQ(Narr(), "음식을 기다리며 우리는\n‘" + Title() + "’ 게임을 했다.\n과연 누가 이길까?");
    EXPECT_FALSE(Shown("Canvas/GameView/TalkBox"));
    Logs();
    recorded.adCalls.Take();
    engine.TakeRigErrors();
    Rig({c.toss});
    Press();  // 12: the advertisement, then the toss in the same frame, which moves on at once
    EXPECT_EQ(Logs(), std::vector<std::string>{"전면광고"});
    ASSERT_TRUE(engine.ads().InterstitialShowing());
    engine.ads().CloseInterstitial();
    EXPECT_EQ(Picture(), "남_귀여움/서준");
    EXPECT_TRUE(Shown("Canvas/GameView/TalkBox"));
    if (c.toss == 0) {  // the partner won: no wish to choose, the partner's comes after a press
      EXPECT_EQ(Next(), 15);
      EXPECT_EQ(OpenPanel(), nullptr);
      EXPECT_EQ(Talk(), "앗싸 내가 이겼다!\n내 소원 들어줘야 해~!");
      Frames(30);
      EXPECT_EQ(Next(), 15);
      Press();
    } else {
      EXPECT_EQ(Next(), 14);
      EXPECT_EQ(PanelLabels(),
                (std::vector<std::string>{"나만바라봐", "활동열심히해", "나랑자주만나기", "내생각많이하기"}));
      Pick("내생각많이하기");
      EXPECT_EQ(Style(12), "내생각많이하기");
    }
    EXPECT_EQ(Next(), 16);
    EXPECT_EQ(Talk(), c.wishTalk);
  }
}

// The other one-shot jumps: picture pop-ins that land past a step, and the platform's narration
// that waits with the next-step button shown.
TEST_F(SeaRoute, OneShotStepsLandWhereTheTripGoesOn) {
  struct Case {
    const char* scene;
    int step;
    int after;  // Next when the sequence it starts has ended (or at once for none)
    const char* picture;
  } cases[] = {
      {"seaScene", 13, 15, "event/34"},      {"seaScene2", 6, 8, "event/35"},       {"seaScene6", 18, 21, "event/33"},
      {"seaScene7", 1, 4, "남_귀여움/서준"}, {"seaScene8", 1, 4, "남_귀여움/서준"}, {"seaScene7", 10, 11, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.step));
    Partner p;
    Open(p);
    Settle();
    Access::Choose(*dm, 8, "SeaScene6/4.labels", "킹크랩");
    Access::SetScene(*dm, c.scene);
    Access::Next(*dm) = c.step;
    Settle();
    EXPECT_EQ(Next(), c.after);
    if (c.picture) {
      EXPECT_EQ(Picture(), c.picture);
    }
    EXPECT_TRUE(Shown("Canvas/NextButton"));
  }
}

// ------------------------------------------------------------------ the names in the sand

TEST_F(SeaRoute, TheNamesInTheSandFadeInByAFixedStepEachFrame) {
  Partner p;
  Open(p);
  // Resumed after the interlude: the names keep the colour the screen gives them.
  DateManager::HandOver().seaScene4_1 = true;
  OpenScene();
  const Color scene = dm->TwoName->label->color;
  ASSERT_EQ(scene.a, 0);
  Settle();
  EXPECT_EQ(Scene(), "seaScene5");
  Access::Next(*dm) = 7;
  engine.Tick();
  EXPECT_TRUE(Shown("Canvas/GameView/TwoName"));
  EXPECT_EQ(dm->TwoName->label->text, "서준\n♥\n지수");
  EXPECT_EQ(Picture(), "event/29");
  Settle();
  ASSERT_EQ(Next(), 9);
  Frames(30);
  EXPECT_EQ(dm->TwoName->label->color.a, 0);  // nothing fades before step 10
  Press();                                    // the frame of the click is the first step
  float expect = 0;
  int frames = 1;
  for (expect += 0.05f; expect < 1; expect += 0.05f, ++frames) {
    EXPECT_FLOAT_EQ(dm->TwoName->label->color.a, expect) << frames;
    engine.Tick();
  }
  EXPECT_EQ(frames, 20);
  EXPECT_GE(dm->TwoName->label->color.a, 1);
  const float full = dm->TwoName->label->color.a;
  Frames(10);
  EXPECT_EQ(dm->TwoName->label->color.a, full);  // it stops rising
  EXPECT_EQ(dm->TwoName->label->color.r, scene.r);
  Press();
  EXPECT_FALSE(Shown("Canvas/GameView/TwoName"));
  EXPECT_EQ(Picture(), "남_귀여움/서준");
}

// ------------------------------------------------------------------ the interlude

TEST_F(SeaRoute, TheInterludeReloadsTheDateKeepingOnlyTheClassWideValues) {
  Sprite saved = engine.resources().LoadSprite(engine.resources().SpriteKeysIn("여_청순함").front());
  for (bool fromSlot : {false, true}) {
    SCOPED_TRACE(fromSlot ? "from a saved slot" : "from the result screen");
    PreloadAds();
    DateManager::HandOver().LoadStart = fromSlot;
    LoadPoupScipt::MyName() = "민호";
    LoadPoupScipt::ShownImageName() = "서연";
    LoadPoupScipt::ShownPicture() = saved;
    LoadPoupScipt::ShownPass() = "여_청순함";
    Enter("seaScene4", 5);
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
    const std::string me = DateManager::HandOver().myName, you = DateManager::HandOver().yourName;
    const int type = DateManager::HandOver().yourType;
    const bool male = DateManager::HandOver().Male;
    // What this date has gathered, none of which outlives the screen.
    auto& style = Access::style(*dm);
    for (int i = 0; i < 30; ++i) style[i] = "기억" + std::to_string(i);
    Access::Fail(*dm) = Access::Normal(*dm) = Access::EventOn(*dm) = true;
    DateManager::HandOver().addX_2 = 0.8f;
    Frames(60);  // the next advertisement loads
    Press();     // 6: the fade-out, then the interlude
    ToInterlude();
    if (HasFatalFailure()) return;

    // The video scene: the sea clip plays, the close button shows after 4 seconds.
    auto* view = At("Canvas/VideoView/View")->GetComponent<VideoPlayer>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->clip(), nullptr);
    EXPECT_EQ(view->clip()->key, "바다");
    Frames(230);
    EXPECT_TRUE(view->isPlaying());
    EXPECT_FALSE(Shown("Canvas/ClossButton"));
    Frames(20);
    EXPECT_TRUE(Shown("Canvas/ClossButton"));
    EXPECT_FALSE(DateManager::HandOver().seaScene4_1);
    Logs();
    recorded.adCalls.Take();
    TakeSounds();
    CloseInterlude();
    if (HasFatalFailure()) return;
    EXPECT_EQ(CountOf(TakeSounds(), "sfx/button"), 1);
    EXPECT_TRUE(DateManager::HandOver().seaScene4_1);

    // The first frame: the start-up (and a saved slot's advertisement), then the resume and the
    // sand's first step.
    engine.Tick();
    EXPECT_FALSE(DateManager::HandOver().seaScene4_1);
    EXPECT_EQ(Scene(), "seaScene5");
    EXPECT_EQ(Next(), 0);
    EXPECT_EQ(dm->BackgroundName->text, "모래사장");
    EXPECT_EQ(dm->NowBackground->sprite->key, "bg/24");
    EXPECT_FALSE(Shown("Canvas/GameView/MainPhoto"));
    EXPECT_FALSE(Shown("Canvas/GameView/TalkBox"));
    EXPECT_EQ(Talk(), "");
    auto* music = At("Canvas/Date")->GetComponent<AudioSource>();
    EXPECT_EQ(music->clip->key, "music/event");
    EXPECT_FLOAT_EQ(music->volume, 0.7f);
    EXPECT_TRUE(music->loop);
    EXPECT_TRUE(music->isPlaying());
    const auto logs = Logs();
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "전면광고"), fromSlot ? 1 : 0);
    EXPECT_EQ(engine.ads().InterstitialShowing(), fromSlot);
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();

    for (const std::string& s : Access::style(*dm)) EXPECT_EQ(s, "");
    EXPECT_FALSE(Access::Fail(*dm));
    EXPECT_FALSE(Access::Normal(*dm));
    EXPECT_FALSE(Access::EventOn(*dm));
    EXPECT_EQ(DateManager::HandOver().myName, fromSlot ? "민호" : me);
    EXPECT_EQ(DateManager::HandOver().yourName, fromSlot ? "서연" : you);
    EXPECT_EQ(DateManager::HandOver().yourType, fromSlot ? 2 : type);
    EXPECT_EQ(DateManager::HandOver().Male, fromSlot ? false : male);
    EXPECT_FLOAT_EQ(DateManager::HandOver().addX_2, 0.8f);
    EXPECT_EQ(Narr(), "함께 바다를 보고 또 함께 해변을 걷고 있으니 " + DateManager::HandOver().yourName +
                          date::Particle(DateManager::HandOver().yourName, "이") + " 더 좋아지는 것 같다~");
    DateManager::HandOver().LoadStart = false;
  }
}

// ------------------------------------------------------------------ whole trips

struct Trip {
  const char* name;
  Partner partner;
  bool fromSlot;
  std::vector<std::string> choices;
  std::vector<int> startRig;
  std::vector<std::tuple<const char*, int, std::vector<int>>> rigs;
  int reloadDraw;  // ranChoice of the reloaded screen
  std::vector<testing::Expect> expect;
  std::vector<std::string> urls;
  int ads;
  const char* grade;
};

TEST_F(SeaRoute, WholeTripsFromTheRoomToTheGrade) {
  const std::string promo4 = engine.settings().PromoStorePageUrl(4), own = engine.settings().OwnStorePageUrl;
  const std::vector<Trip> trips = {
      {"affectionate man, the partner wins, both store pages",
       Who("지수", "도윤", "남_다정함/도윤", 2, true),
       false,
       {"올림머리", "청바지와니트티", "바다보고싶어", "버스를이용", "조금 불편했어ㅠㅠ", "김밥", "킹크랩",
        "다운받아볼까?\n(다운페이지이동)", "의견 남기기", "응!너무즐거웠어~"},
       {0},
       {{"myRoomScene", 16, {1}},
        {"myRoomScene", 22, {2}},
        {"seaScene", 1, {0}},
        {"seaScene6", 11, {0}},
        {"resultScene2", 5, {4}}},
       1,
       {{"myRoomScene", 18, kTalk, "바다 하면 역시 부산 해운대지!\n기차역에서 만나서 같이 기차 타고 가자^^"},
        {"goDateScene", 4, kNarr, "도윤과 바다 보러 기차역으로!"},
        {"seaScene", 0, kPlace, "서울역"},
        {"seaScene", 0, kBackground, "bg/20"},
        {"seaScene", 0, kNarrEnd, "\n나도 도윤과 여행이 너무 설렌다."},
        {"seaScene", 6, kNarr, "조금 불편했어ㅠㅠ"},
        {"seaScene", 12, kNarr, "도윤은 내 손을 꼭 잡고\n승강장으로 달리기 시작했다~"},
        {"seaScene", 15, kNarr, "도윤과 손잡고 있으니\n또다시 가슴이 두근두근하다^^"},
        {"seaScene2", 0, kPlace, "기차안"},
        {"seaScene2", 0, kBackground, "bg/21"},
        {"seaScene2", 3, kTalk, "어 저기가 우리 자리야.\n지수 창가 쪽 좋아하지?\n창가 쪽 자리에 앉아^^"},
        {"seaScene2", 10, kNarr, "김밥 주세요~~~^0^"},
        {"seaScene2", 11, kTalk, "네~ 주문하신 김밥입니다~"},
        {"seaScene2", 11, kNarr, "역시 기차에선 김밥이 진리!"},
        {"seaScene2", 16, kTalk, "냠냠냠 (지수와\n맛있게 간식 먹는 중~!)"},
        {"seaScene2", 16, kNarr, "으~ 맛있어^^\n(기차에서 도윤과 함께 먹으니\n더욱 꿀맛인 것 같다~!)"},
        {"seaScene2", 19, kNarr, "도윤과 있으니 순식간에 도착하네~ 신기하다~"},
        {"seaScene2", 22, kNarr, "나는 도윤을 따라 기차에서 내렸다~"},
        {"seaScene3", 0, kPlace, "부산역"},
        {"seaScene3", 0, kBackground, "bg/22"},
        {"seaScene4", 0, kPlace, "해운대"},
        {"seaScene4", 0, kBackground, "bg/23"},
        {"seaScene4", 3, kTalk, "우와~ 바다다!!!"},
        {"seaScene4", 5, kTalk, "(지수와 손 잡고 바다를 바라보고 있는 중)"},
        {"seaScene5", 0, kPlace, "모래사장"},
        {"seaScene5", 0, kBackground, "bg/24"},
        {"seaScene5", 0, kNarr, "함께 바다를 보고 또 함께 해변을 걷고 있으니 도윤이 더 좋아지는 것 같다~"},
        {"seaScene5", 3, kTalk, "아참! 나 바닷가 오면\n지수랑 꼭 하고 싶은 게\n있었는데~"},
        {"seaScene5", 5, kNarr, "커다랗게 우리 둘의 이름을 쓰고 있는 도윤의 모습이 왜 이렇게 사랑스러울까~"},
        {"seaScene5", 14, kNarr, "나는 도윤을 따라 맛집으로 향했다."},
        {"seaScene6", 0, kPlace, "부산맛집"},
        {"seaScene6", 0, kBackground, "bg/25"},
        {"seaScene6", 0, kNarr, "도윤이 검색한 식당은 맛집이어서 그런지 사람들이 많았다."},
        {"seaScene6", 5, kNarr, "여기요~~~킹크랩 주세요~~~^0^"},
        {"seaScene6", 15, kTalk, "앗싸 내가 이겼다!\n내 소원 들어줘야 해~!"},
        {"seaScene6", 16, kTalk, "음... 내 소원은?\n지수가 늘 행복하면 좋아~"},
        {"seaScene6", 21, kNarr, "우린 정말 둘 다 정신없이 너무나 맛있게 킹크랩을 먹었다^^ 아~행복해~~"},
        {"seaScene7", 0, kPlace, "승강장"},
        {"seaScene7", 0, kBackground, "bg/26"},
        {"seaScene7", 4, kTalk, "아쉽긴 하지만 다음을 기약하자~\n앞으로 지수랑 다른 곳도 여행 갈 거니까!"},
        {"seaScene8", 0, kPlace, "서울역"},
        {"seaScene8", 0, kBackground, "bg/27"},
        {"seaScene8", 4, kNarr, "정말? 근데 도윤도 힘들지 않아?\n(역시 매너도 짱~~~)"},
        {"seaScene8", 5, kTalk, "힘들긴^^ 전혀~\n지수 혼자 보내면 걱정돼서 안 돼!"},
        {"seaScene8", 7, kNarr, "도윤은 나를 소중히 집까지 데려다준다."},
        {"resultScene", 0, kPlace, "집앞골목길"}},
       {promo4, own},
       3,
       "대만족"},

      {"sexy woman from a saved slot, the player wins a wish",
       Who("민호", "유나", "여_섹시함/유나", 3, false),
       true,
       {"모자를쓴머리", "청바지와맨투맨티", "바다보고싶어", "지하철을이용", "날 금방찾았네~", "삶은계란", "조개구이",
        "이미다운받았음\n(다음에받을께요)", "나랑자주만나기", "다음에 쓸께요", "응!너무즐거웠어~"},
       {1},
       {{"myRoomScene", 16, {0}},
        {"myRoomScene", 22, {1}},
        {"seaScene", 1, {2}},
        {"seaScene6", 11, {1}},
        {"resultScene2", 5, {2}}},
       0,
       {{"goDateScene", 4, kNarr, "유나와 바다 보러 기차역으로!"},
        {"seaScene", 0, kNarrEnd, "\n나도 유나와 여행이 너무 설렌다."},
        {"seaScene", 4, kTalk, "민호 여기야!!!\n(큰 목소리로 나를 부름)"},
        {"seaScene", 12, kNarr, "유나는 내 손을 꼭 잡고\n승강장으로 달리기 시작했다~"},
        {"seaScene2", 10, kNarr, "삶은계란 주세요~~~^0^"},
        {"seaScene2", 11, kNarr, "역시 기차에선 삶은계란이 진리!"},
        {"seaScene2", 16, kTalk, "냠냠냠 (민호와\n맛있게 간식 먹는 중~!)"},
        {"seaScene4", 5, kTalk, "(민호와 손 잡고 바다를 바라보고 있는 중)"},
        {"seaScene5", 3, kTalk, "아참! 나 바닷가 오면\n민호랑 꼭 하고 싶은 게\n있었는데~"},
        {"seaScene6", 5, kNarr, "여기요~~~조개구이 주세요~~~^0^"},
        {"seaScene6", 16, kTalk, "에이~ 그 정도야 쉽지!\n언제든지 들어줄게^^"},
        {"seaScene6", 21, kNarr, "우린 정말 둘 다 정신없이 너무나 맛있게 조개구이를 먹었다^^ 아~행복해~~"},
        {"seaScene7", 4, kTalk, "아쉽긴 하지만 다음을 기약하자~\n앞으로 민호랑 다른 곳도 여행 갈 거니까!"},
        {"seaScene8", 4, kTalk, "아쉽다... 민호랑 더 있고 싶었는데~~힝..."},
        {"seaScene8", 7, kNarr, "유나를 소중히 집까지 데려다주자~"}},
       {},
       4,
       "만족"},

      {"sturdy man: his wish has his own name",
       Who("지수", "태오", "남_씩씩함/태오", 3, true),
       false,
       {"독특한머리", "짧은치마와라운드티", "바다보고싶어", "버스를이용", "시간 맞춰왔는데?", "도시락", "문어숙회",
        "이미다운받았음\n(다음에받을께요)", "다음에 쓸께요", "응!너무즐거웠어~"},
       {2},
       {{"myRoomScene", 16, {2}},
        {"myRoomScene", 22, {0}},
        {"seaScene", 1, {1}},
        {"seaScene6", 11, {0}},
        {"resultScene2", 5, {0}}},
       2,
       {{"seaScene6", 16, kTalk, "음... 내 소원은?\n자기 전에 꼭 태오 생각하기?"},
        {"seaScene8", 4, kNarr, "정말? 근데 태오도 힘들지 않아?\n(역시 매너도 짱~~~)"},
        {"seaScene8", 5, kTalk, "무슨 말이야~\n조금이라도 지수랑 더 있어서 좋은데^^"}},
       {},
       3,
       "만족"},
  };
  const date::Wording& wording = date::Wording::Packaged(engine.resources());
  for (const Trip& t : trips) {
    SCOPED_TRACE(t.name);
    const Partner p = Fit(t.partner);
    PreloadAds();
    adsClosed = 0;
    Urls();
    DateManager::HandOver().LoadStart = t.fromSlot;
    if (t.fromSlot) {  // the viewer's values, which every start-up of the date takes again
      LoadPoupScipt::MyName() = p.me;
      LoadPoupScipt::ShownImageName() = p.you;
      LoadPoupScipt::ShownPicture() = engine.resources().LoadSprite(p.picture);
      LoadPoupScipt::ShownPass() = p.picture.substr(0, p.picture.find('/'));
    }
    Open(p);
    testing::Walk w;
    w.choices = t.choices;
    w.startRig = t.startRig;
    for (auto& [scene, step, values] : t.rigs) w.rigs[{scene, step}] = values;
    Play(w, [&] { return Scene() == "seaScene4" && Next() == 5; });
    if (HasFatalFailure()) return;
    ASSERT_EQ(Scene(), "seaScene4");
    const std::vector<std::string> before = Access::style(*dm);
    EXPECT_EQ(before[2], "해운대");
    Press();
    ToInterlude();
    if (HasFatalFailure()) return;
    Rig({t.reloadDraw});
    CloseInterlude();
    if (HasFatalFailure()) return;
    Play(w);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(engine.TakeRigErrors().empty());
    EXPECT_TRUE(w.rigs.empty()) << "a planned draw was never reached";
    EXPECT_EQ(w.chosen, w.choices.size());

    testing::ExpectLastSeen(w, t.expect);
    // Every scene of the route in order, and no meal, café or way home.
    std::vector<std::string> scenes;
    for (auto& s : w.seen)
      if (scenes.empty() || scenes.back() != s.scene) scenes.push_back(s.scene);
    EXPECT_EQ(scenes, (std::vector<std::string>{"myRoomScene", "goDateScene", "seaScene", "seaScene2", "seaScene3",
                                                "seaScene4", "seaScene5", "seaScene6", "seaScene7", "seaScene8",
                                                "resultScene", "resultScene2"}));
    // The homecoming recalls the trip: the reload took the meal's and the café's choices.
    const testing::Seen* home = w.At("resultScene", 4);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->narr, *wording.Text("ResultScene", "4.sea", {p.type, p.male}));
    EXPECT_EQ(Style(2), "");
    EXPECT_EQ(Style(12), t.choices.size() == 11 ? t.choices[8] : "");
    EXPECT_TRUE(Access::EventOn(*dm));
    EXPECT_EQ(dm->ResultText->text, t.grade);
    EXPECT_TRUE(Shown("Canvas/GameView/ResultDoJang"));
    EXPECT_TRUE(Shown("Canvas/GameView/EndButton"));
    EXPECT_EQ(adsClosed, t.ads);
    EXPECT_EQ(Urls(), t.urls);
    DateManager::HandOver().LoadStart = false;
  }
  EXPECT_TRUE(date::Wording::Missing().empty()) << *date::Wording::Missing().begin();
}

// The game process, started on the date screen with the hand-over it starts with (no names, so
// both are "???"; no partner type; partner a woman), to the sea and through the video scene, by
// the line protocol.
TEST(SeaProcess, TheTripPlaysThroughTheVideoSceneToItsGrade) {
  using testing::ActiveAt;
  using testing::TextAt;
  lumi::testing::ProtocolClient game({"--seed", "3", "--scene", "데이트하기"});
  json d;
  std::vector<std::string> narrations, places, loads;
  int videoFrames = -1;  // frames in the video scene until its close button showed
  int inputs = 0;
  for (; inputs < 400; ++inputs) {
    ASSERT_EQ(game.Send("frames 60"), json({{"ok", true}}));
    d = game.Send("dump");
    ASSERT_TRUE(d.is_object());
    for (auto& l : d["loads"]) loads.push_back(l.get<std::string>());
    if (d["ad_showing"].get<bool>()) {
      ASSERT_EQ(game.Send("ad close"), json({{"ok", true}}));
      continue;
    }
    if (d["scene"] == "동영상씬") {
      EXPECT_FALSE(ActiveAt(d, "Canvas/ClossButton"));  // at most 60 frames into the video
      for (videoFrames = 60; !ActiveAt(d, "Canvas/ClossButton") && videoFrames < 600; videoFrames += 10) {
        ASSERT_EQ(game.Send("frames 10"), json({{"ok", true}}));
        d = game.Send("dump");
      }
      ASSERT_EQ(game.Send("tap @SeaManager.SceneMove"), json({{"ok", true}}));
      continue;
    }
    ASSERT_EQ(d["scene"], "데이트하기");
    const std::string narr = TextAt(d, "Canvas/GameView/Narration/Text"), place = TextAt(d, "Canvas/GameView/Place");
    if (narrations.empty() || narrations.back() != narr) narrations.push_back(narr);
    if (places.empty() || places.back() != place) places.push_back(place);
    if (ActiveAt(d, "Canvas/GameView/EndButton")) break;
    std::string tap = ActiveAt(d, "Canvas/GameView/Result") ? "tap Canvas/GameView/Result"
                      : ActiveAt(d, "Canvas/NextButton")    ? "tap Canvas/NextButton"
                                                            : "";
    if (ActiveAt(d, "Canvas/GameView/Choices/Chice6")) tap = "tap @DateManager.Chice6/Button4";  // the sea
    for (const char* p : {"Chice2", "Chice4"})
      if (ActiveAt(d, std::string("Canvas/GameView/Choices/") + p))
        tap = std::string("tap @DateManager.") + p + "/Button1";
    if (tap.empty()) continue;  // a fade or a picture sequence still runs
    ASSERT_EQ(game.Send(tap), json({{"ok", true}})) << tap << " after " << narr;
  }
  ASSERT_LT(inputs, 400);
  EXPECT_EQ(TextAt(d, "Canvas/GameView/ResultText").empty(), false);
  EXPECT_GE(videoFrames, 240);
  EXPECT_LE(videoFrames, 310);
  EXPECT_EQ(places, (std::vector<std::string>{"???의방", "집앞골목", "서울역", "기차안", "부산역", "해운대", "모래사장",
                                              "부산맛집", "승강장", "서울역", "집앞골목길", "마지막결과"}));
  auto saw = [&](const std::string& n) {
    return std::find(narrations.begin(), narrations.end(), n) != narrations.end();
  };
  EXPECT_TRUE(saw("???과(와) 바다 보러 기차역으로!"));
  EXPECT_TRUE(saw("함께 바다를 보고 또 함께 해변을 걷고 있으니 ???이(가) 더 좋아지는 것 같다~"));
  EXPECT_TRUE(saw("우린 정말 둘 다 정신없이 너무나 맛있게 조개구이를 먹었다^^ 아~행복해~~"));
  EXPECT_TRUE(saw("???을(를) 소중히 집까지 데려다주자~"));
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "동영상씬"), 1);
  EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
