#include "shell/AppOut.h"

#include "app/engine.h"
#include "app/keyboard.h"
#include "audio/SoundManager.h"
#include "shell/OpenStorePage.h"
#include "shell/SoundSettings.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(AppOut)

void AppOut::Awake() { SoundSettings::ApplyTextSize(engine()); }

void AppOut::Describe(Describer& d) {
  d.Field("EndPopup", &EndPopup);
  d.Op("EndYes", [this] { EndYes(); });
  d.Op("EndNo", [this] { EndNo(); });
  d.Op("Review", [this] { Review(); });
  d.Op("PromoAppPage1", [this] { PromoAppPage1(); });
}

void AppOut::Show(bool on) {
  if (EndPopup) EndPopup->SetActive(on);
  isPopup = on;
}

void AppOut::Update() {
  if (!Input::GetKeyDown("escape")) return;
  // An open popup closes first, as its own close button would close it.
  if (!isPopup)
    if (GameObject* close = KeyboardPlay::PopupCloseButton(engine())) {
      engine().QueueClick(close);
      return;
    }
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Show(!isPopup);
}

void AppOut::EndYes() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Application::Quit();
}

void AppOut::EndNo() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Show(false);
}

// The review button leads to the same page as the promotion button.
void AppOut::Review() {
  OpenStorePage(*this, engine().settings().PromoStorePageUrl(1));
  Show(false);
}

void AppOut::PromoAppPage1() { OpenStorePage(*this, engine().settings().PromoStorePageUrl(1)); }

}  // namespace lumi
