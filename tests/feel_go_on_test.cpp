// Reading the date: a press on the narration box, the picture or the scene behind them goes on as
// the next-step button does while that button is shown, and the choice panels still need their
// buttons. A press counts once: one that went down before the button appeared does not press it,
// and a key that goes down in the frame a click acts is not taken for what that click brings up.
#include <gtest/gtest.h>

#include <string>

#include "date_fixture.h"

namespace lumi {
namespace {

class GoOn : public testing::DateTest {
 protected:
  void Down(GameObject* o) {
    engine.PointerDown(o);
    engine.Tick();
  }
  void Up(GameObject* o) {
    engine.PointerUp(o);
    engine.Tick();
  }
  void PressOn(const std::string& path) {
    GameObject* o = At(path);
    ASSERT_NE(o, nullptr) << path;
    Down(o);
    Up(o);
  }
  void Key(const std::string& k) {
    engine.KeyDown(k);
    engine.Tick();
    engine.KeyUp(k);
    engine.Tick();
  }
  void ToFirstPanel() {
    for (int presses = 0; !OpenPanel(); ++presses) {
      ASSERT_LT(presses, 12) << "no panel in the room";
      Press();
      Settle();
      ASSERT_FALSE(HasFatalFailure());
    }
  }
};

TEST_F(GoOn, APressOnTheTextOrThePictureIsTheNextStep) {
  Open();
  Settle();
  // What the window's hit test gives for each place, and a label inside the box.
  for (const char* path :
       {"Canvas/GameView/Narration", "Canvas/GameView/Narration/Text", "Canvas/GameView/Background"}) {
    ASSERT_TRUE(dm->NextButton->activeInHierarchy()) << path;
    const int at = Next();
    PressOn(path);
    Settle();
    EXPECT_EQ(Next(), at + 1) << path;
  }
  // The window's own hit test at the middle of the narration box lands on the box.
  WorldFrame f = ComputeWorldFrame(*At("Canvas/GameView/Narration"));
  Vec2 m = f.Min();
  GameObject* hit = engine.HitTest(f.ToCanvas({m.x + f.size.x / 4, m.y + f.size.y / 2}));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->Path(), "Canvas/GameView/Narration");
}

TEST_F(GoOn, TheChoicePanelsStillNeedTheirButtons) {
  Open();
  Settle();
  ToFirstPanel();
  ASSERT_FALSE(HasFatalFailure());
  const int at = Next();
  for (const char* path : {"Canvas/GameView/Narration", "Canvas/GameView/Background"}) {
    PressOn(path);
    engine.Tick();
    EXPECT_NE(OpenPanel(), nullptr) << path;
    EXPECT_EQ(Next(), at) << path;
  }
  EXPECT_EQ(Style(0), "") << "nothing was chosen";
}

TEST_F(GoOn, APressCountsOnce) {
  Open();
  Settle();
  GameObject* box = At("Canvas/GameView/Narration");
  // Went down while the step's button was hidden (as while a fade plays), released once it
  // shows: not a press of it.
  const int at = Next();
  dm->NextButton->SetActive(false);
  Down(box);
  dm->NextButton->SetActive(true);
  engine.Tick();
  Up(box);
  engine.Tick();
  EXPECT_EQ(Next(), at) << "the press that began before the button was there went on";
  PressOn("Canvas/GameView/Narration");
  Settle();
  EXPECT_EQ(Next(), at + 1) << "a whole press on the box still goes on";

  // The date shows its button again in the frame the press acts (one step to the next).
  // Enter going down in the frame a tap acts belongs to that tap: one step, not two.
  const int then = Next();
  engine.PointerDown(dm->NextButton);
  engine.Tick();
  engine.PointerUp(dm->NextButton);
  engine.KeyDown("return");
  engine.Tick();
  engine.KeyUp("return");
  Settle();
  EXPECT_EQ(Next(), then + 1);
  // And the next Enter goes on as usual.
  Key("return");
  Settle();
  EXPECT_EQ(Next(), then + 2);
}

}  // namespace
}  // namespace lumi
