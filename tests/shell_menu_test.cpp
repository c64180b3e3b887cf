// The main menu: the canvas fit, its buttons and popups, the app list with its date gate, the
// share message, the developer wipe and the sound switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/audio.h"
#include "app/canvas.h"
#include "shell/ButtonManager.h"
#include "shell/SoundSettings.h"
#include "shell/TextMove.h"
#include "shell_fixture.h"

namespace lumi {
namespace {

constexpr const char* kNewAppClose = "Canvas/NewAppPopUp/Card/CloseButton";

class ShellMenu : public testing::ShellTest {
 protected:
  // The main menu as a player sees it after closing the new-app popup of a first run.
  void OpenMenu() {
    Open("메인화면");
    if (Active("Canvas/NewAppPopUp")) Press(kNewAppClose);
    Forget();
  }
  ButtonManager* Menu() { return engine.FindComponent<ButtonManager>(); }
};

TEST(ShellCanvas, TheMatchValueFollowsTheScreenShape) {
  struct Case {
    int w, h;
    float match;
  } cases[] = {
      {720, 1280, 1},     {1080, 1920, 1},    {1200, 1920, 1},    {1536, 2048, 1},  // 9:16 and wider
      {1080, 2040, 0.4f}, {1296, 2560, 0.4f},                                       // r = 0.941; r = 0.9 exactly
      {1080, 2134, 0.1f}, {1080, 2160, 0.1f}, {1080, 2280, 0.1f}, {1440, 2960, 0.1f},
      {0, 0, 1},        // no size: r is not a number
      {1080, 0, 1},     // r is infinite
      {0, 1280, 0.1f},  // r is 0
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonManager::MatchFor(c.w, c.h), c.match) << c.w << " x " << c.h;
}

TEST_F(ShellMenu, SceneStartFitsTheCanvasToTheScreen) {
  for (auto [w, h, match] : {std::tuple{1080, 2280, 0.1f}, std::tuple{1080, 2040, 0.4f}, std::tuple{720, 1280, 1.0f}}) {
    engine.SetScreen(w, h);
    Open("메인화면");
    ASSERT_NE(Menu()->mycanvas, nullptr);
    EXPECT_EQ(Menu()->mycanvas->matchWidthOrHeight, match) << w << " x " << h;
    EXPECT_EQ(engine.FindPath("Canvas")->GetComponent<CanvasScaler>(), Menu()->mycanvas);
  }
}

TEST_F(ShellMenu, EveryPopupOpensAndClosesWithAClick) {
  OpenMenu();
  struct Case {
    const char* button;
    const char* popup;
    const char* close;
  } cases[] = {
      {"Canvas/TipButton", "Canvas/TipPopUp", "Canvas/TipPopUp/Card/CloseButton"},
      {"Canvas/AppButton", "Canvas/AppPopUp", "Canvas/AppPopUp/Card/CloseButton"},
      {"Canvas/IdealButton", "Canvas/IdealPopUp", "Canvas/IdealPopUp/Card/CloseButton"},
      {"Canvas/SettingButton", "Canvas/SettingPopUp", "Canvas/SettingPopUp/Card/CloseButton"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    EXPECT_FALSE(Active(c.popup));
    Press(c.button);
    EXPECT_TRUE(Active(c.popup));
    EXPECT_EQ(Clicks(), 1);
    Press(c.close);
    EXPECT_FALSE(Active(c.popup));
    EXPECT_EQ(Clicks(), 1);
  }
  // The candidate list shows the packaged names.
  Press("Canvas/IdealButton");
  EXPECT_FALSE(Text("Canvas/IdealPopUp/Card/Men/View").empty());
  EXPECT_FALSE(Text("Canvas/IdealPopUp/Card/Women/View").empty());
}

TEST_F(ShellMenu, TheAppListStaysShutOnThePromotionPauseDates) {
  struct Case {
    LocalDate date;
    bool opens;
  } cases[] = {{{2020, 11, 17}, true},
               {{2020, 11, 18}, false},
               {{2020, 11, 19}, false},
               {{2020, 11, 20}, true},
               {{2021, 11, 18}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(TextMove::DayText(c.date));
    testing::ResetShellRun();
    engine.SetDate(c.date);
    OpenMenu();
    Press("Canvas/AppButton");
    EXPECT_EQ(Active("Canvas/AppPopUp"), c.opens);
    EXPECT_EQ(Clicks(), 1);
  }
}

TEST_F(ShellMenu, BeforeTheBannerHasStartedTheAppListOpens) {
  Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
      {"name": "Buttons", "components": [{"class": "ButtonManager", "fields": {"AppPopUp": "Canvas/Apps"}}]},
      {"name": "Apps", "active": false}]}]})");
  Frames(1);
  ASSERT_EQ(TextMove::day(), "");
  engine.SetDate({2020, 11, 18});
  Menu()->AppOpenButton();
  EXPECT_TRUE(Active("Canvas/Apps"));
}

TEST_F(ShellMenu, ShareHandsTheAppTitleAndItsStorePageToTheShareSheet) {
  OpenMenu();
  Press("Canvas/ShareButton");
  auto shares = recorded.shares.Take().first;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].subject, "루미셀");
  EXPECT_EQ(shares[0].title, "루미셀");
  EXPECT_EQ(shares[0].text, engine.settings().OwnStorePageUrl);
  EXPECT_EQ(Clicks(), 1);
}

// On a desktop keyboard F12 is an ordinary key: only developer mode lets it wipe the store.
TEST_F(ShellMenu, HeldF12WipesTheStoreEveryFrameOnlyInDeveloperMode) {
  for (bool developer : {false, true}) {
    SCOPED_TRACE(developer ? "developer mode" : "player");
    engine.SetDeveloperMode(developer);
    OpenMenu();
    engine.prefs().DeleteAll();
    auto fill = [&] {
      engine.prefs().SetString("슬롯1이름", "민지");
      engine.prefs().SetInt("찬스뽑기", 3);
      engine.prefs().SetInt(SoundSettings::kSfxOffKey, 1);
    };
    fill();
    Forget();
    engine.KeyDown("f12");
    int wipes = 0;
    for (int frame = 0; frame < 3; ++frame) {
      Frames(1);
      if (engine.prefs().All().empty()) ++wipes;
      fill();
    }
    engine.KeyUp("f12");
    Frames(2);
    EXPECT_EQ(engine.prefs().All().size(), 3u) << "released, nothing more is wiped";
    int logged = 0;
    for (auto& l : recorded.logs.Take().first) logged += l == "삭제";
    // The key goes down in the first frame, so it is held in all three.
    EXPECT_EQ(wipes, developer ? 3 : 0);
    EXPECT_EQ(logged, developer ? 3 : 0);
    EXPECT_EQ(Clicks(), developer ? 3 : 0);
    engine.prefs().DeleteAll();
  }
}

TEST_F(ShellMenu, TheSoundSwitchesAreKeptInTheStore) {
  OpenMenu();
  const std::string sfx = "Canvas/SettingPopUp/Card/SfxSwitch", bgm = "Canvas/SettingPopUp/Card/BgmSwitch";
  Press("Canvas/SettingButton");
  EXPECT_EQ(Text(sfx + "/State"), "켜짐");
  EXPECT_EQ(Text(bgm + "/State"), "켜짐");
  Clicks();

  Press(sfx);
  EXPECT_TRUE(SoundManager::isSfxMute());
  EXPECT_EQ(engine.prefs().GetInt(SoundSettings::kSfxOffKey), 1);
  EXPECT_EQ(Text(sfx + "/State"), "꺼짐");
  EXPECT_LT(At(sfx + "/Track/Knob")->transform.localPosition.x, 0);
  EXPECT_EQ(Clicks(), 1) << "the click comes before the effects go quiet";
  Press(sfx);
  EXPECT_FALSE(SoundManager::isSfxMute());
  EXPECT_EQ(engine.prefs().GetInt(SoundSettings::kSfxOffKey), 0);
  EXPECT_EQ(Clicks(), 0) << "switched on by a press made while quiet";

  Press(bgm);
  EXPECT_TRUE(SoundManager::isBGMute());
  EXPECT_EQ(engine.prefs().GetInt(SoundSettings::kBgmOffKey), 1);
  Frames(1);
  auto* music = At("Canvas/Sound")->GetComponent<AudioSource>();
  EXPECT_TRUE(music->mute);

  // A later run takes the switches from the store before the music starts.
  testing::ResetShellRun();
  Open("메인화면");
  EXPECT_TRUE(SoundManager::isBGMute());
  EXPECT_FALSE(SoundManager::isSfxMute());
  EXPECT_TRUE(At("Canvas/Sound")->GetComponent<AudioSource>()->mute);
  EXPECT_EQ(Text(bgm + "/State"), "꺼짐");

  // The developer wipe clears them with everything else.
  Menu()->allDell();
  EXPECT_FALSE(engine.prefs().HasKey(SoundSettings::kBgmOffKey));
  Open("메인화면");
  EXPECT_FALSE(SoundManager::isBGMute());
}

// The larger text: kept in its own key, handed to the engine at once and by a later run's menu,
// and cleared with the developer wipe.
TEST_F(ShellMenu, TheLargerTextSwitchIsKeptAndSetsTheTextSize) {
  OpenMenu();
  const std::string row = "Canvas/SettingPopUp/Card/LargerTextSwitch";
  Press("Canvas/SettingButton");
  EXPECT_EQ(Text(row + "/State"), "꺼짐");
  EXPECT_EQ(engine.textScale(), 1);
  Press(row);
  EXPECT_EQ(engine.prefs().GetInt(SoundSettings::kLargerTextKey), 1);
  EXPECT_EQ(engine.textScale(), SoundSettings::kLargerTextScale);
  EXPECT_EQ(Text(row + "/State"), "켜짐");

  engine.SetTextScale(1);  // a later run
  Open("메인화면");
  EXPECT_EQ(engine.textScale(), SoundSettings::kLargerTextScale);
  Press("Canvas/SettingButton");
  Press(row);
  EXPECT_EQ(engine.prefs().GetInt(SoundSettings::kLargerTextKey, -1), 0);
  EXPECT_EQ(engine.textScale(), 1);

  Press(row);
  Menu()->allDell();
  EXPECT_FALSE(engine.prefs().HasKey(SoundSettings::kLargerTextKey));
  EXPECT_EQ(engine.textScale(), 1);
}

// A device with a full screen of its own, as the window and a browser that allows it are.
class FullscreenDevice : public HeadlessBackend {
 public:
  bool CanFullscreen() override { return true; }
  bool IsFullscreen() override { return on; }
  void SetFullscreen(bool v) override {
    on = v;
    ++asked;
  }
  bool on = false;
  int asked = 0;
};

// The full-screen row shows where the device has a full screen, switches it and follows it when
// it is switched elsewhere (F11); where there is none (the terminal, headless, a browser that
// does not allow it) the row is hidden and the card closes up over it, every row still inside.
TEST_F(ShellMenu, TheFullscreenRowShowsOnlyWhereTheDeviceHasAFullScreen) {
  const std::string card = "Canvas/SettingPopUp/Card";
  auto inside = [&](const std::string& path) {
    WorldFrame c = ComputeWorldFrame(*At(card)), o = ComputeWorldFrame(*At(path));
    return o.ty - o.size.y / 2 >= c.ty - c.size.y / 2 && o.ty + o.size.y / 2 <= c.ty + c.size.y / 2;
  };
  auto gap = [&](const std::string& a, const std::string& b) {
    return ComputeWorldFrame(*At(a)).ty - ComputeWorldFrame(*At(b)).ty;
  };
  OpenMenu();
  Press("Canvas/SettingButton");
  EXPECT_FALSE(Active(card + "/FullscreenSwitch"));
  EXPECT_TRUE(inside(card + "/CloseButton"));
  EXPECT_TRUE(inside(card + "/Title"));
  const float shut = gap(card + "/LargerTextSwitch", card + "/CloseButton");
  Press(card + "/CloseButton");

  FullscreenDevice device;
  struct Restore {
    Engine& e;
    PlatformBackend* b;
    ~Restore() { e.SetBackend(b); }
  } restore{engine, &backend};
  engine.SetBackend(&device);
  Press("Canvas/SettingButton");
  ASSERT_TRUE(Active(card + "/FullscreenSwitch"));
  EXPECT_GT(gap(card + "/LargerTextSwitch", card + "/CloseButton"), shut);
  for (const char* part : {"/Title", "/SfxSwitch", "/FullscreenSwitch", "/CloseButton"})
    EXPECT_TRUE(inside(card + part)) << part;
  EXPECT_EQ(Text(card + "/FullscreenSwitch/State"), "꺼짐");
  Press(card + "/FullscreenSwitch");
  EXPECT_TRUE(device.on);
  EXPECT_EQ(Text(card + "/FullscreenSwitch/State"), "켜짐");
  device.on = false;  // left with F11
  Frames(1);
  EXPECT_EQ(Text(card + "/FullscreenSwitch/State"), "꺼짐");
  EXPECT_EQ(device.asked, 1);
}

TEST_F(ShellMenu, TheAppListShowsEveryPromotedAppAPageAtATime) {
  OpenMenu();
  Press("Canvas/AppButton");
  const std::string pages = "Canvas/AppPopUp/Card/Pages/Page";
  for (int n = 1; n <= 29; ++n) {
    SCOPED_TRACE(n);
    const std::string row = pages + std::to_string((n - 1) / 10 + 1) + "/App" + std::to_string(n);
    GameObject* o = At(row);
    ASSERT_TRUE(o && o->button);
    EXPECT_EQ(o->button->binding, "ButtonManager.PromoAppPage" + std::to_string(n));
  }
  const std::vector<std::string> seen = {"1 / 3", "2 / 3", "3 / 3", "1 / 3"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    const int page = static_cast<int>(i % 3) + 1;
    EXPECT_EQ(Text("Canvas/AppPopUp/Card/PageText"), seen[i]);
    for (int p = 1; p <= 3; ++p) EXPECT_EQ(Active(pages + std::to_string(p)), p == page);
    // Every row shown names its app as the store knows it.
    for (int n = (page - 1) * 10 + 1; n <= std::min(page * 10, 29); ++n)
      EXPECT_EQ(Text(pages + std::to_string(page) + "/App" + std::to_string(n) + "/Title"),
                engine.settings().PromoTitle(n));
    Press("Canvas/AppPopUp/Card/NextButton");
  }
  Press("Canvas/AppPopUp/Card/PrevButton");
  EXPECT_EQ(Text("Canvas/AppPopUp/Card/PageText"), "1 / 3");
  Press("Canvas/AppPopUp/Card/NextButton");
  Press("Canvas/AppPopUp/Card/CloseButton");
  Press("Canvas/AppButton");
  EXPECT_EQ(Text("Canvas/AppPopUp/Card/PageText"), "1 / 3") << "a new opening starts at the top";
}

// The scene's wiring: every reference set, the music back, popups hidden, the ad strip free.
TEST_F(ShellMenu, TheMenuIsWiredAndKeepsTheAdStripFree) {
  ASSERT_NO_FATAL_FAILURE(Open("메인화면"));
  ButtonManager* m = Menu();
  ASSERT_NE(m, nullptr);
  for (GameObject* o : {m->TipPopUp, m->AppPopUp, m->PopUp, m->IdealPopUp, m->LoadPopUp, m->SlotPopUp})
    ASSERT_NE(o, nullptr);
  EXPECT_NE(m->netOn, nullptr);
  EXPECT_EQ(m->SlotText.size(), 12u);
  TextMove* t = engine.FindComponent<TextMove>();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Menupop2, m->PopUp) << "the store links close the new-app popup";
  EXPECT_EQ(t->NewText.size(), 3u);

  auto* music = At("Canvas/Sound")->GetComponent<AudioSource>();
  ASSERT_TRUE(music && music->clip);
  EXPECT_EQ(music->clip->key, "music/menu");
  EXPECT_FLOAT_EQ(music->volume, 0.6f);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->playOnAwake);
  EXPECT_TRUE(music->isPlaying());

  for (GameObject* o : {m->TipPopUp, m->AppPopUp, m->IdealPopUp, m->LoadPopUp, m->SlotPopUp})
    EXPECT_FALSE(o->activeSelf());
  EXPECT_FALSE(At("Canvas/SettingPopUp")->activeSelf());
  EXPECT_FALSE(At("Canvas/AppOut/EndPopup")->activeSelf());

  // Nothing that can be pressed reaches into the bottom 110 units, where the banner ad goes.
  std::function<void(GameObject&)> walk = [&](GameObject& o) {
    if (o.button) {
      WorldFrame f = ComputeWorldFrame(o);
      Vec2 a = f.ToCanvas(f.Min()), b = f.ToCanvas({f.Min().x + f.size.x, f.Min().y + f.size.y});
      EXPECT_GE(std::min(a.y, b.y), 110) << o.Path();
      EXPECT_GE(std::min(a.x, b.x), 0) << o.Path();
      EXPECT_LE(std::max(a.x, b.x), 720) << o.Path();
    }
    for (auto& c : o.children()) walk(*c);
  };
  walk(*At("Canvas"));
}

}  // namespace
}  // namespace lumi
