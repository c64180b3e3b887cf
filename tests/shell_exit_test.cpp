// The exit dialog: the back key opens and closes it on every screen, and its four buttons.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/ad_sdk.h"
#include "app/keyboard.h"
#include "shell/AppOut.h"
#include "shell_fixture.h"

namespace lumi {
namespace {

class ShellExit : public testing::ShellTest {
 protected:
  AppOut* Dialog() { return engine.FindComponent<AppOut>(); }
  bool Shown() { return Dialog()->EndPopup->activeInHierarchy(); }
};

TEST_F(ShellExit, TheDialogFollowsItsStateTable) {
  Open("테스트설명");
  ASSERT_NE(Dialog(), nullptr);
  ASSERT_NE(Dialog()->EndPopup, nullptr);
  const std::string card = "Canvas/AppOut/EndPopup/Card/";
  const std::string promo1 = engine.settings().PromoStorePageUrl(1);
  enum Event { Back, HoldBack, Stay, Review, Promo, Quit };
  struct Step {
    Event event;
    bool open;                      // the dialog afterwards
    std::vector<std::string> urls;  // addresses opened
  } steps[] = {
      {Back, true, {}},        {Back, false, {}},  // two presses in a row: open, closed
      {HoldBack, true, {}},    {Stay, false, {}},  // held for many frames: one press
      {Back, true, {}},        {Review, false, {promo1}}, {Back, true, {}},
      {Promo, true, {promo1}},  // the page opens over the dialog
      {Back, false, {}},       {Back, true, {}},          {Quit, true, {}},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    switch (s.event) {
      case Back:
        Key("escape");
        break;
      case HoldBack:
        engine.KeyDown("escape");
        Frames(20);
        engine.KeyUp("escape");
        Frames(1);
        break;
      case Stay:
        Press(card + "StayButton");
        break;
      case Review:
        Press(card + "ReviewButton");
        break;
      case Promo:
        Press(card + "PromoButton");
        break;
      case Quit:
        Press(card + "QuitButton");
        break;
    }
    EXPECT_EQ(Shown(), s.open);
    EXPECT_EQ(Dialog()->IsOpen(), s.open);
    EXPECT_EQ(Urls(), s.urls);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(engine.QuitRequested(), s.event == Quit);
  }
}

TEST_F(ShellExit, EveryScreenHasTheDialogAndANewScreenStartsClosed) {
  int screens = 0;
  for (const std::string& name : testing::SceneNames()) {
    SCOPED_TRACE(name);
    Open(name);  // a forwarding screen has been replaced by now: the one running counts
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
    ASSERT_NE(Dialog(), nullptr) << engine.SceneName();
    ASSERT_NE(Dialog()->EndPopup, nullptr);
    EXPECT_FALSE(Shown());
    if (KeyboardPlay::PopupCloseButton(engine)) {  // a popup open at the start closes first
      Key("escape");
      Frames(1);
      EXPECT_FALSE(Shown());
      EXPECT_EQ(KeyboardPlay::PopupCloseButton(engine), nullptr);
    }
    Key("escape");
    EXPECT_TRUE(Shown());
    EXPECT_NE(At(Dialog()->EndPopup->Path() + "/Card/PromoButton/Title")->label->text, "추천 앱")
        << "the promotion button names its app";
    Key("escape");
    EXPECT_FALSE(Shown());
    Key("escape");  // left open for the next screen
    ++screens;
  }
  EXPECT_GE(screens, 6);
}

}  // namespace
}  // namespace lumi
