// The older date-start room on its screen "데이트시작": fades and the pop by fixed steps per frame,
// panels whose captions are not always the labels they store, the place panel's fourth button,
// the phone ring, and the whole scene played through the headless protocol without a sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "date/DateManager1.h"
#include "date/wording.h"
#include "engine_fixture.h"
#include "headless/headless.h"

namespace lumi {

struct DateManager1TestAccess {
  static int32_t& Next(DateManager1& d) { return d.Next; }
  static std::vector<std::string>& style(DateManager1& d) { return d.style; }
  static float alpha(DateManager1& d) { return d.alpha; }
  static bool FadeOnOff(DateManager1& d) { return d.FadeOnOff; }
  static float count(DateManager1& d) { return d.count; }
  static float addS(DateManager1& d) { return d.addS; }
  static int32_t start(DateManager1& d) { return d.start; }
  static const std::optional<std::string>& ButtonName(DateManager1& d) { return d.ButtonName; }
};

namespace {

using Access = DateManager1TestAccess;

class DateStart : public testing::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Reopen();
  }
  // The screen freshly loaded, its first frame not yet run.
  void Reopen() {
    DateManager1::addX_2() = 0.35f;
    LoadNow("데이트시작");
    dm = engine.FindComponent<DateManager1>();
    ASSERT_NE(dm, nullptr);
    recorded.sounds.Take();
    recorded.loads.Take();
    Run("dump");  // and the protocol's dump starts afresh
  }

  // Taps through the protocol, as the player's press arrives (not SceneTest's direct click).
  void Tap(const std::string& target) { ASSERT_EQ(Run("tap " + target), nlohmann::json({{"ok", true}})) << target; }
  void Press() { Tap("Canvas/NextButton"); }
  void Button(int n) { Tap("Canvas/Room/Choices/Chice4/Button" + std::to_string(n)); }
  // Presses the next-step button until `step`.
  void PressTo(int step) {
    while (Next() < step && !HasFatalFailure()) Press();
  }
  int Next() { return Access::Next(*dm); }
  std::string Narr() { return dm->MainText->text; }
  std::string Talk() { return dm->TalkText->text; }
  bool Shown(const std::string& path) { return engine.FindPath(path)->activeInHierarchy(); }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (Label* l : dm->Chice4_Quest) out.push_back(l->text);
    return out;
  }

  DateManager1* dm = nullptr;
};

TEST_F(DateStart, FadesAndThePopMoveByFixedStepsPerFrame) {
  // The fade-in: 0.05 a frame from the first frame, 20 frames, and the next-step button is left
  // as the screen has it (shown) all along.
  float expect = 1;
  int frames = 0;
  while (!Access::FadeOnOff(*dm) && frames < 100) {
    engine.Tick();
    ++frames;
    expect -= 0.05f;
    if (expect > 0) {
      EXPECT_FLOAT_EQ(dm->Fade->color.a, expect) << frames;
    }
    EXPECT_TRUE(Shown("Canvas/NextButton"));
  }
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(Access::alpha(*dm), 0);
  EXPECT_EQ(dm->BackgroundName->text, "지수의방");
  EXPECT_EQ(dm->PhotoImage->sprite, nullptr);

  // The text pop: 0.04 a call from 0.35, full width at the 17th.
  PressTo(4);
  ASSERT_TRUE(Shown("Canvas/Room/Choices/Chice4"));
  int pops = 1;  // the frame of the press was the first
  float x = 0.35f + 0.04f;
  EXPECT_FLOAT_EQ(dm->RectT->localScale.x, x);
  while (dm->RectT->localScale.x < 1 && pops < 100) {
    engine.Tick();
    ++pops;
    x += 0.04f;
    if (x < 1) {
      EXPECT_FLOAT_EQ(dm->RectT->localScale.x, x) << pops;
    }
  }
  EXPECT_EQ(pops, 17);
  EXPECT_EQ(dm->RectT->localScale, (Vec3{1, 1, 1}));

  // The fade to black at the last step: 20 frames; it hides neither the button nor the narration.
  Button(1);
  Access::Next(*dm) = 19;
  engine.Tick();
  const std::string last = Narr();
  Press();
  ASSERT_EQ(Next(), 20);
  frames = 1;  // the frame of the press
  while (Access::FadeOnOff(*dm) && frames < 100) engine.Tick(), ++frames;
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(Access::alpha(*dm), 1);
  EXPECT_GE(dm->Fade->color.a, 1);
  EXPECT_TRUE(Shown("Canvas/NextButton"));
  EXPECT_TRUE(dm->MainText->enabled);
  EXPECT_EQ(Narr(), last);
  // Presses only raise the counter now; nothing follows.
  Press();
  Press();
  EXPECT_EQ(Next(), 22);
  Frames(30);
  EXPECT_EQ(engine.SceneName(), "데이트시작");
  EXPECT_GE(dm->Fade->color.a, 1);
  EXPECT_TRUE(recorded.sounds.Take().first.empty());
}

TEST_F(DateStart, PanelsStoreTheirLabelsWhichNeedNotBeTheCaptions) {
  struct Case {
    int button;
    const char* hair;  // stored
    const char* outfit;
  } cases[] = {{1, "예쁘게묶은머리", "원피스에가디건"},
               {2, "자연스럽게푼머리", "청바지에니트티"},
               {3, "웨이브진머리", "짧은치마에라운드티"},
               {4, "독특한머리", "내맘대로스타일링"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Reopen();
    Frames(20);
    PressTo(4);
    EXPECT_FALSE(Shown("Canvas/NextButton"));
    EXPECT_EQ(Captions(), (std::vector<std::string>{"예쁘게묶자", "자연스럽게푼머리", "고대기로웨이브", "독특한머리"}));
    Button(c.button);
    // In the frame of the press: the label stored, the panel closed and step 5 quoting the label.
    EXPECT_EQ(Next(), 5);
    EXPECT_EQ(Access::style(*dm)[0], c.hair);
    EXPECT_FALSE(Shown("Canvas/Room/Choices/Chice4"));
    EXPECT_TRUE(Shown("Canvas/NextButton"));
    EXPECT_FLOAT_EQ(DateManager1::addX_2(), 0.35f);
    EXPECT_EQ(Narr(), std::string("음 역시 ") + c.hair +
                          "가 잘 어울리네~\n하긴 뭘 해도 어울리긴 하지?\n(귀여운 공주병이 발동하셨습니다^^.)");
    PressTo(7);
    EXPECT_EQ(Captions(),
              (std::vector<std::string>{"원피스에가디건", "청바지에니트티", "짧은치마에라운드티", "내맘대로스타일링"}));
    Button(c.button);
    EXPECT_EQ(Access::style(*dm)[1], c.outfit);
    EXPECT_EQ(Narr(), std::string(c.outfit) + date::Particle(c.outfit, "이") +
                          " 오늘따라 너무\n잘 어울리잖아!!! 좋아 이걸로 결정!");
    EXPECT_TRUE(recorded.sounds.Take().first.empty());
  }
}

TEST_F(DateStart, TheFourthPlaceNeverAdvancesTheScene) {
  Frames(20);
  Access::Next(*dm) = 15;
  engine.Tick();
  ASSERT_TRUE(Shown("Canvas/Room/Choices/Chice4"));
  EXPECT_EQ(Captions(), (std::vector<std::string>{"영화관", "놀이공원", "노래방", "쇼핑몰(업데이트예정)"}));
  EXPECT_EQ(Narr(), "오늘 우리가 만나 함께할\n데이트 장소는?");
  for (int i = 0; i < 3; ++i) {
    Button(4);
    Frames(5);
    EXPECT_EQ(Next(), 15);
    EXPECT_TRUE(Shown("Canvas/Room/Choices/Chice4"));
    EXPECT_FALSE(Shown("Canvas/NextButton"));
    EXPECT_EQ(Access::style(*dm)[2], "");
    EXPECT_FALSE(Access::ButtonName(*dm).has_value());  // the press is dropped, not kept for later
  }
  Button(2);
  EXPECT_EQ(Next(), 16);
  EXPECT_EQ(Access::style(*dm)[2], "놀이공원");
  EXPECT_EQ(Talk(), "놀이공원?!");
  EXPECT_EQ(Narr(), "(전화기에서 태오의 목소리가 들려온다.)");
}

TEST_F(DateStart, ThePhoneRingsByFixedStepsUntilTheCallIsAnswered) {
  Frames(20);
  Access::Next(*dm) = 8;
  engine.Tick();
  Press();  // 9: the ring starts, the step moves on at once
  EXPECT_EQ(Next(), 10);
  EXPECT_TRUE(Shown("Canvas/Room/Phone"));
  EXPECT_EQ(Narr(), "따르릉 따르릉~(전화벨 소리)");
  // The sequence began with the press's frame and runs once a frame after its wait.
  const float c0 = Access::count(*dm), s0 = Access::addS(*dm);
  engine.Tick();
  EXPECT_FLOAT_EQ(Access::count(*dm), c0 + 0.5f);
  const float grow = c0 + 0.5f <= 10 ? 0.002f : -0.002f;
  EXPECT_FLOAT_EQ(dm->RectPhone->localScale.x, s0 + grow);
  EXPECT_FLOAT_EQ(dm->RectPhone->localScale.y, s0 + 2 * grow);
  EXPECT_FLOAT_EQ(Access::addS(*dm), s0 + 2 * grow);
  // 40 frames are one pulse: the count wraps at 20 and the icon is back where it was.
  float low = 10, high = 0;
  for (int i = 0; i < 40; ++i) {
    engine.Tick();
    low = std::min(low, Access::count(*dm));
    high = std::max(high, Access::count(*dm));
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 19.5f);
  EXPECT_NEAR(Access::addS(*dm), s0 + 2 * grow, 1e-4);
  Press();  // 11: it goes on ringing
  Press();  // 12: answered
  EXPECT_EQ(Narr(), "응~ 태오 전화 받았어~");
  engine.Tick();
  EXPECT_EQ(dm->RectPhone->localScale, (Vec3{1, 1, 1}));
  const float stopped = Access::count(*dm);
  Frames(10);
  EXPECT_EQ(Access::count(*dm), stopped);
  EXPECT_TRUE(recorded.sounds.Take().first.empty());
}

// The whole scene by the protocol's taps: the fixed names, the sturdy partner's lines, the
// opening narration of the room for a boyfriend, and not one sound.
TEST_F(DateStart, TheWholeSceneByTheProtocol) {
  const date::Wording& w = date::Wording::Packaged(engine.resources());
  for (int draw : {0, 1, 2}) {
    SCOPED_TRACE(draw);
    Reopen();
    ASSERT_EQ(Run("rig " + std::to_string(draw)), nlohmann::json({{"ok", true}}));
    ASSERT_EQ(Run("frames 25"), nlohmann::json({{"ok", true}}));
    EXPECT_EQ(Access::start(*dm), draw);
    // The same morning as the date screen's room when the partner is a man.
    EXPECT_EQ(Narr(), *w.Text("MyRoomScene", "0.r" + std::to_string(draw), {3, true}));
    struct Beat {
      int step;
      const char* narr;  // nullptr: not checked
      const char* talk;
    } beats[] = {
        {1, "왜냐면 바로 내 남친 태오와\n데이트하는 날이니까~ ♥", nullptr},
        {10, "따르릉 따르릉~(전화벨 소리)", nullptr},
        {12, "응~ 태오 전화 받았어~", nullptr},
        {13, "(전화기에서 태오의 목소리가 들려온다.)", "잘 잤어, 꼬맹이?\n설마 나 보고 싶어서 잠 설친 건 아니지?"},
        {14, "(전화기에서 태오의 목소리가 들려온다.)", "그래서, 오늘 어디서 만날까?"},
        {16, "(전화기에서 태오의 목소리가 들려온다.)", "노래방?!"},
        {17, nullptr, "나도 너랑 거기 가고 싶었어.\n저번처럼 졸다가 내릴 곳 지나치지 말고 와."},
    };
    for (const Beat& b : beats) {
      while (Next() < b.step && !HasFatalFailure()) {
        if (Shown("Canvas/Room/Choices/Chice4"))
          Button(3);
        else
          Press();
      }
      ASSERT_EQ(Next(), b.step);
      if (b.narr) {
        EXPECT_EQ(Narr(), b.narr) << b.step;
      }
      if (b.talk) {
        EXPECT_EQ(Talk(), b.talk) << b.step;
      }
    }
    EXPECT_TRUE(Shown("Canvas/Room/TalkBox"));
    EXPECT_TRUE(Shown("Canvas/Room/Phone"));
    PressTo(18);
    EXPECT_FALSE(Shown("Canvas/Room/TalkBox"));
    EXPECT_FALSE(Shown("Canvas/Room/Phone"));
    EXPECT_EQ(Access::style(*dm), (std::vector<std::string>{"웨이브진머리", "짧은치마에라운드티", "노래방"}));
    PressTo(20);
    ASSERT_EQ(Run("frames 30"), nlohmann::json({{"ok", true}}));
    nlohmann::json d = Run("dump");
    EXPECT_EQ(d["scene"], "데이트시작");
    EXPECT_TRUE(d["sounds"].empty());
    EXPECT_TRUE(d["loads"].empty());
    EXPECT_GE(dm->Fade->color.a, 1);
  }
  // The home button is drawn over the black cover: the way out of the finished scene.
  Tap("Canvas/HomeButton");
  EXPECT_EQ(engine.SceneName(), "메인화면");
}

}  // namespace
}  // namespace lumi
