// The back key closes the topmost open popup first, as a phone's back key does; only with no popup
// open does it open the exit dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ad_sdk.h"
#include "results_fixture.h"
#include "shell/AppOut.h"

namespace lumi {
namespace {

class BackKey : public testing::ResultsTest {
 protected:
  void Key(const std::string& key) {
    engine.KeyDown(key);
    Frames(1);
    engine.KeyUp(key);
    Frames(2);  // the close button's click runs in the frame after the key
  }
  void Press(const std::string& path) {
    ASSERT_TRUE(Engine::Pressable(At(path))) << path;
    engine.QueueClick(At(path));
    Frames(2);
  }
  bool ExitShown() { return engine.FindComponent<AppOut>()->EndPopup->activeInHierarchy(); }
};

TEST_F(BackKey, ClosesTheTopPopupBeforeTheExitDialogOpens) {
  struct Case {
    std::string scene;
    std::vector<std::string> presses;  // open the popups, the last one on top
    std::vector<std::string> popups;   // open afterwards; the back key closes them from the last
  } cases[] = {
      {"메인화면", {"Canvas/TipButton"}, {"Canvas/TipPopUp"}},
      {"메인화면", {"Canvas/LoadButton"}, {"Canvas/LoadPopUp"}},
      {"메인화면", {"Canvas/SettingButton"}, {"Canvas/SettingPopUp"}},
      {"메인화면", {"Canvas/IdealButton"}, {"Canvas/IdealPopUp"}},
      {"결과보기", {"Canvas/ChanceBox/Gift"}, {"Canvas/ChanceCountPopUp"}},
      {"결과보기", {"Canvas/SaveButton", "Canvas/SavePopupTop/SavePopup/Slot1"}, {"Canvas/SavePopupTop/SaveStart"}},
      {"결과보기", {"Canvas/DateButton"}, {"Canvas/DateStartName"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene + " " + c.popups.back());
    if (c.scene == "결과보기")
      OpenResult(21);
    else
      Open(c.scene);
    Frames(2);
    if (engine.ads().InterstitialShowing()) engine.ads().CloseInterstitial();
    if (GameObject* news = engine.FindPath("Canvas/NewAppPopUp"); news && news->activeInHierarchy())
      news->SetActive(false);
    for (auto& p : c.presses) Press(p);
    for (auto& p : c.popups) ASSERT_TRUE(Active(p)) << p;
    for (std::size_t i = c.popups.size(); i-- > 0;) {
      Key("escape");
      EXPECT_FALSE(Active(c.popups[i])) << "the top popup closes first";
      for (std::size_t j = 0; j < i; ++j) EXPECT_TRUE(Active(c.popups[j])) << "the ones below stay";
      EXPECT_FALSE(ExitShown()) << "no exit dialog over a popup";
    }
    Key("escape");
    EXPECT_TRUE(ExitShown()) << "with no popup open the back key asks to quit";
    Key("escape");
    EXPECT_FALSE(ExitShown());
  }
}

}  // namespace
}  // namespace lumi
