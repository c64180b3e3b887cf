// The store links: every handler opens its address after the click, and the promotion popup is
// closed by the few links that close it, some only on the main menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/ButtonManager.h"
#include "shell_fixture.h"

namespace lumi {
namespace {

// Runs an operation of a component by the name the scene binds it with.
void RunOp(Component& c, const std::string& name) {
  // Describe reports a component's fields and operations to a visitor. This one ignores the fields
  // and keeps the function whose name equals want.
  struct Finder : Describer {
    std::string want;
    std::function<void()> fn;
    void Field(std::string_view, FieldSlot) override {}
    void Op(std::string_view n, std::function<void()> f) override {
      if (n == want) fn = std::move(f);
    }
  } finder;
  // Set before Describe runs, because Op compares each name as it is reported.
  finder.want = name;
  c.Describe(finder);
  // An unknown name stops here; calling the empty function would throw. The assertion leaves only
  // RunOp, so the calling test goes on to its own checks.
  ASSERT_TRUE(finder.fn) << c.ClassName() << " has no operation " << name;
  finder.fn();
}

enum class Closes { No, Always, OnMainMenu };

struct Link {
  std::string op, url;
  Closes closes;
};

// Builds the expected table: two fixed links and the 29 numbered ones, 31 in all. The numbers in
// neither list leave the popup alone: 7 gives Always, 6 gives OnMainMenu, 1 gives No.
std::vector<Link> AllLinks(const Settings& s) {
  std::vector<Link> links = {{"AppPage", s.OwnStorePageUrl, Closes::No},
                             {"TotalAppPage", s.DeveloperPageUrl, Closes::No}};
  const std::vector<int> always = {7, 9}, on_menu = {6, 8, 12, 13, 19, 21, 22};
  for (int n = 1; n <= 29; ++n) {
    Closes c = Closes::No;
    for (int m : always) c = m == n ? Closes::Always : c;
    for (int m : on_menu) c = m == n ? Closes::OnMainMenu : c;
    links.push_back({"PromoAppPage" + std::to_string(n), s.PromoStorePageUrl(n), c});
  }
  return links;
}

class ShellPromo : public testing::ShellTest {};

TEST_F(ShellPromo, EveryLinkOpensItsPageAfterAClickAndKeepsItsPopUpRule) {
  struct Screen {
    bool mainMenu;
    std::string popup;
  } screens[] = {{true, "Canvas/NewAppPopUp"}, {false, "Canvas/Promo"}};
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.mainMenu ? "main menu" : "another screen");
    if (screen.mainMenu) {
      Open("메인화면");
    } else {
      // A small scene loaded under another screen's name, so the main-menu rule must not apply
      // although a popup is wired. The SoundManager is there for the click counted below.
      Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
          {"name": "Sound", "components": [{"class": "SoundManager", "fields": {"Button": "sfx/button"}}]},
          {"name": "Buttons", "components": [{"class": "ButtonManager", "fields": {"PopUp": "Canvas/Promo"}}]},
          {"name": "Promo", "rect": {"stretch": true}, "image": {"color": "#00000080", "raycast": true}}]}]})",
           "결과보기");
      Frames(1);
      // Open does this itself, Load does not; without it, anything recorded in the first frame
      // would count towards the first link.
      Forget();
    }
    ButtonManager* m = engine.FindComponent<ButtonManager>();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->PopUp, At(screen.popup));
    for (const Link& link : AllLinks(engine.settings())) {
      SCOPED_TRACE(link.op);
      // Shown again for each link, since an earlier one may have closed it and a link that closes
      // nothing would then seem to.
      m->PopUp->SetActive(true);
      RunOp(*m, link.op);
      EXPECT_EQ(Urls(), std::vector<std::string>{link.url});
      EXPECT_EQ(Clicks(), 1);
      // Link 7 closes the popup on both screens, link 6 on the main menu only, link 1 on neither.
      const bool closed = link.closes == Closes::Always || (link.closes == Closes::OnMainMenu && screen.mainMenu);
      EXPECT_EQ(m->PopUp->activeSelf(), !closed);
    }
  }
}

TEST_F(ShellPromo, AScreenWithoutThePopupStillOpensThePages) {
  Open("결과보기");
  ButtonManager* m = engine.FindComponent<ButtonManager>();
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->PopUp, nullptr);
  // These two close the popup on any screen, so they are the ones that meet a null PopUp here.
  for (int n : {7, 9}) {
    RunOp(*m, "PromoAppPage" + std::to_string(n));
    EXPECT_EQ(Urls(), std::vector<std::string>{engine.settings().PromoStorePageUrl(n)});
  }
}

// The menu's own store buttons, pressed where a player presses them.
TEST_F(ShellPromo, TheMenuButtonsLeadToTheirPages) {
  Open("메인화면");
  const Settings& s = engine.settings();
  struct Case {
    const char* button;
    int app;
  } popup_cases[] = {{"Canvas/NewAppPopUp/Card/Featured", 22},
                     {"Canvas/NewAppPopUp/Card/App21", 21},
                     {"Canvas/NewAppPopUp/Card/App19", 19}};
  for (const Case& c : popup_cases) {
    SCOPED_TRACE(c.button);
    // The previous link closed the popup, and Press fails on a button that cannot be pressed.
    At("Canvas/NewAppPopUp")->SetActive(true);
    EXPECT_EQ(Text(std::string(c.button) + "/Title"), s.PromoTitle(c.app));
    Press(c.button);
    EXPECT_EQ(Urls(), std::vector<std::string>{s.PromoStorePageUrl(c.app)});
    EXPECT_FALSE(Active("Canvas/NewAppPopUp")) << "these links close the new-app popup on the main menu";
  }
  Press("Canvas/ReviewLink");
  EXPECT_EQ(Urls(), std::vector<std::string>{s.OwnStorePageUrl});
  Press("Canvas/AppButton");
  Press("Canvas/AppPopUp/Card/DeveloperButton");
  EXPECT_EQ(Urls(), std::vector<std::string>{s.DeveloperPageUrl});
  Press("Canvas/AppPopUp/Card/ReviewButton");
  EXPECT_EQ(Urls(), std::vector<std::string>{s.OwnStorePageUrl});
  // Link 7 closes PopUp, which is the new-app popup and not this list, so the list must survive
  // it.
  Press("Canvas/AppPopUp/Card/Pages/Page1/App7");
  EXPECT_EQ(Urls(), std::vector<std::string>{s.PromoStorePageUrl(7)});
  EXPECT_TRUE(Active("Canvas/AppPopUp")) << "the app list stays open";
  // Urls() leaves the clicks alone, so they add up over the test: three in the popup, ReviewLink,
  // AppButton and three in the app list.
  EXPECT_EQ(Clicks(), 8);
}

}  // namespace
}  // namespace lumi
