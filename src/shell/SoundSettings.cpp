#include "shell/SoundSettings.h"

#include "app/engine.h"
#include "audio/SoundManager.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(SoundSettings)

namespace {

constexpr Color kOnColor{201 / 255.0f, 68 / 255.0f, 108 / 255.0f, 1};    // #C9446C
constexpr Color kOffColor{217 / 255.0f, 203 / 255.0f, 209 / 255.0f, 1};  // #D9CBD1

void ShowSwitch(bool on, Image* track, RectTransform* knob, Label* state, float travel) {
  if (track) track->color = on ? kOnColor : kOffColor;
  if (knob) knob->localPosition.x = on ? travel : -travel;
  if (state) state->text = words::Text(words::kMenu, on ? "sound_on" : "sound_off");
}

void Store(const char* key, bool off) {
  if (!PlayerPrefs::SetInt(key, off ? 1 : 0)) Debug::Log(std::string("설정을 저장하지 못했습니다: ") + key);
}

}  // namespace

void SoundSettings::Describe(Describer& d) {
  d.Field("SettingPopUp", &SettingPopUp);
  d.Field("SfxTrack", &SfxTrack);
  d.Field("SfxKnob", &SfxKnob);
  d.Field("SfxState", &SfxState);
  d.Field("BgmTrack", &BgmTrack);
  d.Field("BgmKnob", &BgmKnob);
  d.Field("BgmState", &BgmState);
  d.Field("Travel", &Travel);
  d.Op("SettingPopUpButton", [this] { SettingPopUpButton(); });
  d.Op("SettingPopUpCloseButton", [this] { SettingPopUpCloseButton(); });
  d.Op("SfxSwitchButton", [this] { SfxSwitchButton(); });
  d.Op("BgmSwitchButton", [this] { BgmSwitchButton(); });
}

void SoundSettings::LoadStored() {
  SoundManager::isSfxMute() = PlayerPrefs::GetInt(kSfxOffKey) != 0;
  SoundManager::isBGMute() = PlayerPrefs::GetInt(kBgmOffKey) != 0;
}

void SoundSettings::Awake() {
  LoadStored();
  Refresh();
}

void SoundSettings::Refresh() {
  ShowSwitch(!SoundManager::isSfxMute(), SfxTrack, SfxKnob, SfxState, Travel);
  ShowSwitch(!SoundManager::isBGMute(), BgmTrack, BgmKnob, BgmState, Travel);
}

void SoundSettings::SettingPopUpButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Refresh();
  if (SettingPopUp) SettingPopUp->SetActive(true);
}

void SoundSettings::SettingPopUpCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (SettingPopUp) SettingPopUp->SetActive(false);
}

// The click comes first, as on every button: switching the effects off still clicks once.
void SoundSettings::SfxSwitchButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SoundManager::isSfxMute() = !SoundManager::isSfxMute();
  Store(kSfxOffKey, SoundManager::isSfxMute());
  Refresh();
}

void SoundSettings::BgmSwitchButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SoundManager::isBGMute() = !SoundManager::isBGMute();
  Store(kBgmOffKey, SoundManager::isBGMute());
  Refresh();
}

}  // namespace lumi
