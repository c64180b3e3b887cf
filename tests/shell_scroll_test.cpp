// The main menu's long lists scroll with the wheel and with a drag, through the input router every
// front-end feeds: the candidate list a line at a time, the app list and the album a page at a
// time; a drag that starts on a button of the list is no press on it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "album/AlbumPages.h"
#include "app/input_router.h"
#include "shell/AppListPages.h"
#include "shell_fixture.h"

namespace lumi {
namespace {

class ShellScroll : public testing::ShellTest {
 protected:
  void OpenMenu() {
    Open("메인화면");
    if (Active("Canvas/NewAppPopUp")) Press("Canvas/NewAppPopUp/Card/CloseButton");
    Forget();
  }
  Vec2 Centre(const std::string& path) { return testing::CentreOf(*At(path)); }
  // A press that moves `up` canvas units in steps of ten before it lifts.
  void Drag(Vec2 from, float up) {
    router.Press(from);
    Frames(1);
    for (float d = 10; d < up; d += 10) router.Move({from.x, from.y + d});
    router.Move({from.x, from.y + up});
    router.Release({from.x, from.y + up});
    Frames(2);
  }
  // The first line of the candidate list's men column the page label names ("4–17 / 120": 4).
  int ManFirst() { return std::stoi(Text("Canvas/IdealPopUp/Card/Men/Page")); }
  InputRouter router{engine};
};

TEST_F(ShellScroll, TheWheelMovesEachListAsItMoves) {
  struct Case {
    const char* opener;
    const char* area;
    std::function<int()> where;
    int step;  // how far a notch of the wheel moves it
  } cases[] = {
      {"Canvas/IdealButton", "Canvas/IdealPopUp/Card/Men/View", [this] { return ManFirst(); }, 3},
      {"Canvas/AppButton", "Canvas/AppPopUp/Card", [this] { return engine.FindComponent<AppListPages>()->Page(); }, 1},
      {"Canvas/AlbumButton", "Canvas/AlbumPopUp/Card", [this] { return engine.FindComponent<AlbumPages>()->page(); },
       1},
  };
  for (const Case& c : cases) {
    SetUp();
    OpenMenu();
    Press(c.opener);
    Frames(1);
    int before = c.where();
    router.Wheel(Centre(c.area), 1);
    Frames(1);
    EXPECT_EQ(c.where(), before + c.step) << c.area;
    router.Wheel(Centre(c.area), -1);
    Frames(1);
    EXPECT_EQ(c.where(), before) << c.area;
    TearDown();
  }
}

TEST_F(ShellScroll, ADragStartedOnAListsButtonScrollsInsteadOfPressingIt) {
  OpenMenu();
  // The app list: a drag from the first app turns the page and opens no store page.
  Press("Canvas/AppButton");
  Frames(1);
  Drag(Centre("Canvas/AppPopUp/Card/Pages/Page1/App1"), 250);
  EXPECT_EQ(engine.FindComponent<AppListPages>()->Page(), 1);
  EXPECT_TRUE(Urls().empty());
  Press("Canvas/AppPopUp/Card/CloseButton");

  // The candidate list: a drag of three lines from the ▼ button moves three lines, not the page
  // the button would turn.
  Press("Canvas/IdealButton");
  Frames(1);
  ASSERT_EQ(ManFirst(), 1);
  float line = 28 * 1.12f;
  Drag(Centre("Canvas/IdealPopUp/Card/Men/DownButton"), 3 * line + 5);
  EXPECT_EQ(ManFirst(), 4);
  // A tap on it still turns the page.
  Vec2 down = Centre("Canvas/IdealPopUp/Card/Men/DownButton");
  router.Press(down);
  Frames(1);
  router.Release(down);
  Frames(2);
  EXPECT_EQ(ManFirst(), 18);
}

}  // namespace
}  // namespace lumi
