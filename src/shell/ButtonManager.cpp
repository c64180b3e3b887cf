#include "shell/ButtonManager.h"

#include "app/canvas.h"
#include "app/engine.h"
#include "audio/SoundManager.h"
#include "quiz/PlayTest.h"
#include "shell/SoundSettings.h"
#include "shell/TextMove.h"
#include "shell/scene_names.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(ButtonManager)

void ButtonManager::Describe(Describer& d) {
  d.Field("netOn", &netOn);
  d.Field("TipPopUp", &TipPopUp);
  d.Field("AppPopUp", &AppPopUp);
  d.Field("PopUp", &PopUp);
  d.Ref("mycanvas", mycanvas);
  d.Field("IdealPopUp", &IdealPopUp);
  d.Op("StartButton", [this] { StartButton(); });
  d.Op("QuestionButton1", [this] { QuestionButton1(); });
  d.Op("QuestionButton2", [this] { QuestionButton2(); });
  d.Op("MainMove", [this] { MainMove(); });
  d.Op("TipPopUpButton", [this] { TipPopUpButton(); });
  d.Op("TipPopUpCloseButton", [this] { TipPopUpCloseButton(); });
  d.Op("AppOpenButton", [this] { AppOpenButton(); });
  d.Op("AppCloseButton", [this] { AppCloseButton(); });
  d.Op("IdealPopUpButton", [this] { IdealPopUpButton(); });
  d.Op("IdealPopUpCloseButton", [this] { IdealPopUpCloseButton(); });
  d.Op("OnShareButton", [this] { OnShareButton(); });
  d.Op("allDell", [this] { allDell(); });
  DescribePromoLinks(d);
  DescribeSlotList(d);
}

// r = (w / h) / (9 / 16) in single precision; below 1 the comparison with 0.9 is made in double.
float ButtonManager::MatchFor(int w, int h) {
  const float r = (static_cast<float>(w) / static_cast<float>(h)) / 0.5625f;
  if (!(r < 1)) return 1;  // 9:16 or wider; a screen without size (r is not a number) too
  return static_cast<double>(r) >= 0.9 ? 0.4f : 0.1f;
}

void ButtonManager::Start() {
  if (mycanvas) mycanvas->matchWidthOrHeight = MatchFor(engine().ScreenWidth(), engine().ScreenHeight());
}

// F12 is a developer's key: on a desktop keyboard it is an ordinary key and must not erase the
// player's saved results, so it wipes only in developer mode.
void ButtonManager::Update() {
  if (!Application::isEditor() || !Input::GetKey("f12")) return;
  Debug::Log("삭제");
  allDell();
}

// The one button here that plays no click.
void ButtonManager::StartButton() {
  if (Application::internetReachability() == Reachability::NotReachable) {
    if (netOn) netOn->enabled = true;
    return;
  }
  if (netOn) netOn->enabled = false;
  SceneManager::LoadScene(scene::kTestIntro);
}

void ButtonManager::QuestionButton1() {
  PlayTest::Man() = true;
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SceneManager::LoadScene(scene::kTestRun);
}

void ButtonManager::QuestionButton2() {
  PlayTest::Man() = false;
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SceneManager::LoadScene(scene::kTestRun);
}

void ButtonManager::MainMove() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SceneManager::LoadScene(scene::kMainMenu);
}

void ButtonManager::TipPopUpButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (TipPopUp) TipPopUp->SetActive(true);
}

void ButtonManager::TipPopUpCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (TipPopUp) TipPopUp->SetActive(false);
}

// `TextMove::day()` is empty until the banner has started in this run; the list opens then.
void ButtonManager::AppOpenButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (TextMove::IsPromotionPause(TextMove::day())) return;
  if (AppPopUp) AppPopUp->SetActive(true);
}

void ButtonManager::AppCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (AppPopUp) AppPopUp->SetActive(false);
}

void ButtonManager::IdealPopUpButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (IdealPopUp) IdealPopUp->SetActive(true);
}

void ButtonManager::IdealPopUpCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (IdealPopUp) IdealPopUp->SetActive(false);
}

void ButtonManager::OnShareButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  engine().Share({words::Text(words::kMenu, "share_subject"), words::Text(words::kMenu, "share_title"),
                  engine().settings().OwnStorePageUrl});
}

void ButtonManager::allDell() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  PlayerPrefs::DeleteAll();
  SoundSettings::ApplyTextSize(engine());  // the texts go back to their own size with the wipe
}

}  // namespace lumi
