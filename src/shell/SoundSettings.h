// The main menu's small settings popup: a switch for the sound effects and one for the music,
// bound to SoundManager's mute flags and kept in the preference store.
#pragma once
#include "app/component.h"

namespace lumi {

class SoundSettings : public Component {
  LUMI_COMPONENT(SoundSettings)
 public:
  // Preference keys (ints): 1 while that sound is switched off.
  static constexpr const char* kSfxOffKey = "효과음끔";
  static constexpr const char* kBgmOffKey = "배경음끔";

  GameObject* SettingPopUp = nullptr;
  // Each switch: its track (coloured while on), its knob (right while on) and its caption.
  Image* SfxTrack = nullptr;
  RectTransform* SfxKnob = nullptr;
  Label* SfxState = nullptr;
  Image* BgmTrack = nullptr;
  RectTransform* BgmKnob = nullptr;
  Label* BgmState = nullptr;
  float Travel = 30;  // the knob's offset from the track's middle

  void Describe(Describer& d) override;
  // Takes the stored switches into SoundManager before the screen's music starts.
  void Awake() override;

  void SettingPopUpButton();
  void SettingPopUpCloseButton();
  void SfxSwitchButton();
  void BgmSwitchButton();

  // Reads the stored switches into SoundManager::isSfxMute() / isBGMute.
  static void LoadStored();

 private:
  void Refresh();
};

}  // namespace lumi
