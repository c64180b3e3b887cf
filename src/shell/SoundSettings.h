// The main menu's settings popup: switches for the sound effects and the music (bound to
// SoundManager's mute flags), the date's auto pace and whether skip passes lines never read
// (read by DateControls), larger text on every screen, and the full screen where the device
// allows it. Each is kept in the preference store.
#pragma once
#include <vector>

#include "app/component.h"

namespace lumi {

class SoundSettings : public Component {
  LUMI_COMPONENT(SoundSettings)
 public:
  // Preference keys (ints): 1 while that sound is switched off.
  static constexpr const char* kSfxOffKey = "효과음끔";
  static constexpr const char* kBgmOffKey = "배경음끔";
  // Preference key (int): 1 while the texts are drawn larger.
  static constexpr const char* kLargerTextKey = "큰글씨";
  // How much larger, where a text's box holds it.
  static constexpr float kLargerTextScale = 1.2f;

  GameObject* SettingPopUp = nullptr;
  // Each switch: its track (coloured while on), its knob (right while on) and its caption.
  Image* SfxTrack = nullptr;
  RectTransform* SfxKnob = nullptr;
  Label* SfxState = nullptr;
  Image* BgmTrack = nullptr;
  RectTransform* BgmKnob = nullptr;
  Label* BgmState = nullptr;
  // The auto pace: one button each for slow, normal and fast, the chosen one coloured.
  std::vector<Image*> PaceButtons;
  std::vector<Label*> PaceTexts;
  Image* SkipUnreadTrack = nullptr;
  RectTransform* SkipUnreadKnob = nullptr;
  Label* SkipUnreadState = nullptr;
  Image* LargerTextTrack = nullptr;
  RectTransform* LargerTextKnob = nullptr;
  Label* LargerTextState = nullptr;
  // The full-screen row, hidden (and the card closed up over it) where the device has none.
  GameObject* FullscreenRow = nullptr;
  Image* FullscreenTrack = nullptr;
  RectTransform* FullscreenKnob = nullptr;
  Label* FullscreenState = nullptr;
  RectTransform* Card = nullptr;
  float RowStep = 108;  // the distance between two rows
  float Travel = 30;    // the knob's offset from the track's middle

  void Describe(Describer& d) override;
  // Takes the stored switches into SoundManager before the screen's music starts, and the
  // stored text size into the engine.
  void Awake() override;
  // Follows the full screen while the popup is open (F11 and Alt+Enter switch it too).
  void Update() override;

  void SettingPopUpButton();
  void SettingPopUpCloseButton();
  void SfxSwitchButton();
  void BgmSwitchButton();
  void PaceSlowButton() { ChoosePace(0); }
  void PaceNormalButton() { ChoosePace(1); }
  void PaceFastButton() { ChoosePace(2); }
  void SkipUnreadSwitchButton();
  void LargerTextSwitchButton();
  void FullscreenSwitchButton();

  // Reads the stored switches into SoundManager::isSfxMute() / isBGMute.
  static void LoadStored();
  // Gives the engine the stored text size (the normal one when nothing is stored).
  static void ApplyTextSize(Engine& engine);

 private:
  void Refresh();
  void ChoosePace(int pace);
  void PlaceFullscreenRow();
  bool fullscreen_ = false;   // as last shown
  bool rowClosedUp_ = false;  // the full-screen row is hidden and the card closed up
};

}  // namespace lumi
