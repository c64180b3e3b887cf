/*
 * Keeps the settings popup, the preference store and the running game in step. A press on a sound,
 * pace, skip or text switch plays the click, stores the new value and then calls Refresh, which
 * redraws every control from the mute flags, the store and the device. The popup keeps no copy of
 * these choices; only the full-screen state last shown is remembered, so that Update can notice a
 * change made elsewhere. Awake loads the stored values before it draws for the first time.
 */
#include "shell/SoundSettings.h"

#include <algorithm>

#include "app/engine.h"
#include "audio/SoundManager.h"
#include "date/DateControls.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(SoundSettings)

namespace {

constexpr Color kOnColor{201 / 255.0f, 68 / 255.0f, 108 / 255.0f, 1};    // #C9446C
constexpr Color kOffColor{217 / 255.0f, 203 / 255.0f, 209 / 255.0f, 1};  // #D9CBD1
// The auto pace's buttons: the chosen one rose (not the primary button's colour), the others white.
constexpr Color kChosenColor{1.0f, 179 / 255.0f, 198 / 255.0f, 1};
constexpr Color kUnchosenColor{1, 1, 1, 1};
constexpr Color kChosenText{74 / 255.0f, 44 / 255.0f, 58 / 255.0f, 1};      // #4A2C3A
constexpr Color kUnchosenText{126 / 255.0f, 95 / 255.0f, 108 / 255.0f, 1};  // #7E5F6C
constexpr const char* kPaceWords[] = {"pace_slow", "pace_normal", "pace_fast"};

// Each part may be null and is then skipped. With a travel of 30 the knob stands at x = 30 when on
// and at x = -30 when off; its y is left alone.
void ShowSwitch(bool on, Image* track, RectTransform* knob, Label* state, float travel) {
  if (track) track->color = on ? kOnColor : kOffColor;
  if (knob) knob->localPosition.x = on ? travel : -travel;
  if (state) state->text = words::Text(words::kMenu, on ? "sound_on" : "sound_off");
}

// A failed write is only logged. The sound switches set their flag before they call this, so their
// choice still holds for the current run.
void Store(const char* key, int value) {
  if (!PlayerPrefs::SetInt(key, value)) Debug::Log(std::string("설정을 저장하지 못했습니다: ") + key);
}
void Store(const char* key, bool on) { Store(key, on ? 1 : 0); }

// The pace as DateControls reads it: 0 slow, 1 normal (also when unset), 2 fast.
int StoredPace() { return std::clamp(PlayerPrefs::GetInt(DateControls::kAutoPaceKey, 1), 0, 2); }
// Only a stored 1 counts as on; an unset key reads as 0 and so as off.
bool StoredOn(const char* key) { return PlayerPrefs::GetInt(key, 0) == 1; }

}  // namespace

void SoundSettings::Describe(Describer& d) {
  d.Field("SettingPopUp", &SettingPopUp);
  d.Field("SfxTrack", &SfxTrack);
  d.Field("SfxKnob", &SfxKnob);
  d.Field("SfxState", &SfxState);
  d.Field("BgmTrack", &BgmTrack);
  d.Field("BgmKnob", &BgmKnob);
  d.Field("BgmState", &BgmState);
  d.Field("PaceButtons", &PaceButtons);
  d.Field("PaceTexts", &PaceTexts);
  d.Field("SkipUnreadTrack", &SkipUnreadTrack);
  d.Field("SkipUnreadKnob", &SkipUnreadKnob);
  d.Field("SkipUnreadState", &SkipUnreadState);
  d.Field("LargerTextTrack", &LargerTextTrack);
  d.Field("LargerTextKnob", &LargerTextKnob);
  d.Field("LargerTextState", &LargerTextState);
  d.Field("FullscreenRow", &FullscreenRow);
  d.Field("FullscreenTrack", &FullscreenTrack);
  d.Field("FullscreenKnob", &FullscreenKnob);
  d.Field("FullscreenState", &FullscreenState);
  d.Field("Card", &Card);
  d.Field("RowStep", &RowStep);
  d.Field("Travel", &Travel);
  d.Op("SettingPopUpButton", [this] { SettingPopUpButton(); });
  d.Op("SettingPopUpCloseButton", [this] { SettingPopUpCloseButton(); });
  d.Op("SfxSwitchButton", [this] { SfxSwitchButton(); });
  d.Op("BgmSwitchButton", [this] { BgmSwitchButton(); });
  d.Op("PaceSlowButton", [this] { PaceSlowButton(); });
  d.Op("PaceNormalButton", [this] { PaceNormalButton(); });
  d.Op("PaceFastButton", [this] { PaceFastButton(); });
  d.Op("SkipUnreadSwitchButton", [this] { SkipUnreadSwitchButton(); });
  d.Op("LargerTextSwitchButton", [this] { LargerTextSwitchButton(); });
  d.Op("FullscreenSwitchButton", [this] { FullscreenSwitchButton(); });
}

void SoundSettings::LoadStored() {
  // The keys store "off", so an unset key leaves the sound on.
  SoundManager::isSfxMute() = PlayerPrefs::GetInt(kSfxOffKey) != 0;
  SoundManager::isBGMute() = PlayerPrefs::GetInt(kBgmOffKey) != 0;
}

void SoundSettings::ApplyTextSize(Engine& engine) {
  engine.SetTextScale(StoredOn(kLargerTextKey) ? kLargerTextScale : 1);
}

void SoundSettings::Awake() {
  LoadStored();
  ApplyTextSize(engine());
  // The row is placed and the switches are drawn last, as Refresh reads the mute flags that
  // LoadStored has just set.
  PlaceFullscreenRow();
  Refresh();
}

void SoundSettings::Update() {
  if (!SettingPopUp || !SettingPopUp->activeSelf()) return;
  PlatformBackend* device = engine().backend();
  // Refresh stores the device's state in fullscreen_, so one change causes one redraw and not one
  // in every frame.
  if (device && device->CanFullscreen() && device->IsFullscreen() != fullscreen_) Refresh();
}

// Where the device has no full screen its row is hidden: the rows above it move down and those
// below it up by half a row each, and the card loses a row's height. The device is asked again
// each time the popup opens (the window takes over from the engine's device after the menu loads).
void SoundSettings::PlaceFullscreenRow() {
  PlatformBackend* device = engine().backend();
  const bool shown = device && device->CanFullscreen();
  if (!FullscreenRow) return;
  if (FullscreenRow->activeSelf() != shown) FullscreenRow->SetActive(shown);
  // When shown differs from rowClosedUp_, the layout already fits: shown and not closed up, or
  // hidden and closed up. Without this check each opening of the popup would shift the rows again.
  if (shown != rowClosedUp_ || !Card || !Card->gameObject()) return;
  rowClosedUp_ = !shown;
  // The sign is 1 to close the gap and -1 to open it again, so the same sums undo each other.
  const float sign = shown ? -1 : 1;
  const float at = FullscreenRow->transform.localPosition.y;
  for (auto& child : Card->gameObject()->children()) {
    // The row itself never moves, so its height stays the dividing line for both directions.
    if (child.get() == FullscreenRow) continue;
    float& y = child->transform.localPosition.y;
    // With a RowStep of 108, closing up moves a child above the row down by 54 and one below it up
    // by 54. A neighbour 108 above is then still 54 above, so when the row returns it is found on
    // the same side and moved back. The card's height changes by the full 108.
    y += sign * (y > at ? -RowStep / 2 : RowStep / 2);
  }
  Card->size.y -= sign * RowStep;
}

void SoundSettings::Refresh() {
  ShowSwitch(!SoundManager::isSfxMute(), SfxTrack, SfxKnob, SfxState, Travel);
  ShowSwitch(!SoundManager::isBGMute(), BgmTrack, BgmKnob, BgmState, Travel);
  const int pace = StoredPace();
  // Either list may be shorter than three or hold null entries; what is there is still drawn.
  for (std::size_t i = 0; i < PaceButtons.size() && i < 3; ++i) {
    const bool chosen = static_cast<int>(i) == pace;
    if (PaceButtons[i]) PaceButtons[i]->color = chosen ? kChosenColor : kUnchosenColor;
    if (i < PaceTexts.size() && PaceTexts[i]) {
      const std::string& word = words::Text(words::kMenu, kPaceWords[i]);
      // The chosen pace's word is put into the slot of a second text, so the choice shows in words
      // as well as in colour.
      PaceTexts[i]->text = chosen ? words::Filled(words::kMenu, "pace_chosen", "pace", word) : word;
      PaceTexts[i]->color = chosen ? kChosenText : kUnchosenText;
    }
  }
  ShowSwitch(StoredOn(DateControls::kSkipUnreadKey), SkipUnreadTrack, SkipUnreadKnob, SkipUnreadState, Travel);
  ShowSwitch(StoredOn(kLargerTextKey), LargerTextTrack, LargerTextKnob, LargerTextState, Travel);
  PlatformBackend* device = engine().backend();
  // Without a device this is false, and the switch is drawn as off.
  fullscreen_ = device && device->IsFullscreen();
  ShowSwitch(fullscreen_, FullscreenTrack, FullscreenKnob, FullscreenState, Travel);
}

void SoundSettings::SettingPopUpButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  // The row and the switches are brought up to date before the popup becomes visible, as Update
  // does not follow the device while it is closed.
  PlaceFullscreenRow();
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
  // The accessor returns a reference, so the assignment changes SoundManager's own flag. It comes
  // before Store and Refresh, which both read the flag.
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

namespace lumi {

// Takes 0, 1 or 2 from the three pace buttons. The value must be stored before Refresh, which
// finds the chosen button by reading it back.
void SoundSettings::ChoosePace(int pace) {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Store(DateControls::kAutoPaceKey, pace);
  Refresh();
}

void SoundSettings::SkipUnreadSwitchButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  // The store itself holds the state: the first press on an unset key reads off and stores 1, the
  // next stores 0.
  Store(DateControls::kSkipUnreadKey, !StoredOn(DateControls::kSkipUnreadKey));
  Refresh();
}

void SoundSettings::LargerTextSwitchButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  Store(kLargerTextKey, !StoredOn(kLargerTextKey));
  // ApplyTextSize reads the stored value, so it has to follow Store.
  ApplyTextSize(engine());
  Refresh();
}

// The window remembers the full screen itself (under its own key), as F11 does.
void SoundSettings::FullscreenSwitchButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  PlatformBackend* device = engine().backend();
  if (!device || !device->CanFullscreen()) return;
  // The new state is the opposite of what the device reports now, not of fullscreen_, which may be
  // older than a change by key.
  device->SetFullscreen(!device->IsFullscreen());
  Refresh();
}

}  // namespace lumi
