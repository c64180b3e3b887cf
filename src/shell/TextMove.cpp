/*
 * Moves a notice across the menu and, once at scene start, decides on the new-app popup and the
 * badges. Start sets the first notice and then works through the counters in the preference store;
 * flags in the session's banner state keep a second scene start from counting the same run twice.
 * Update then only moves the banner.
 */
#include "shell/TextMove.h"

#include <cstdint>

#include "app/engine.h"
#include "audio/SoundManager.h"
#include "shell/scene_names.h"
#include "shell/screen_words.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(TextMove)

namespace {
const std::string& Notice(int n) { return words::Text(words::kMenu, "banner_" + std::to_string(n)); }
}  // namespace

bool& TextMove::MatchPopUp() { return Session::Current().banner.MatchPopUp; }
bool& TextMove::MatchPopUp2() { return Session::Current().banner.MatchPopUp2; }
std::string& TextMove::day() { return Session::Current().banner.day; }

void TextMove::Describe(Describer& d) {
  d.Field("Text1", &Text1);
  d.Field("Menupop2", &Menupop2);
  d.Field("NewText", &NewText);
  d.Op("MenuPopOff2", [this] { MenuPopOff2(); });
  d.Op("AginNotPopUpOff", [this] { AginNotPopUpOff(); });
}

std::string TextMove::DayText(LocalDate d) {
  return std::to_string(d.year) + std::to_string(d.month) + std::to_string(d.day);
}

bool TextMove::IsPromotionPause(const std::string& day_text) {
  return day_text == "20201118" || day_text == "20201119";
}

void TextMove::Start() {
  currentDate = engine().Today();
  day() = DayText(currentDate);

  count = 0;
  X1 = Text1 ? &Text1->transform : nullptr;
  if (Text1 && Text1->label) Text1->label->text = Notice(0);

  // The banner is already set up here, so on these dates it still runs.
  if (IsPromotionPause(day())) return;

  // The new-app popup: once a run, in the first ten runs, and never again once the player has
  // asked not to see it.
  if (!MatchPopUp() && PlayerPrefs::GetInt(kPopUpRunsKey) <= 9 && PlayerPrefs::GetInt(kNotAgainKey) <= 0) {
    if (Menupop2) Menupop2->SetActive(true);
    MatchPopUp() = true;
    // Stored counts 0 to 9 open the popup; the tenth run stores 10, which shuts it out afterwards.
    PlayerPrefs::SetInt(kPopUpRunsKey, PlayerPrefs::GetInt(kPopUpRunsKey) + 1);
  }

  // The badges: counted once a run; from the 21st counted run on they are taken off the menu.
  if (!MatchPopUp2() && PlayerPrefs::GetInt(kBadgeRunsKey) <= 20) {
    PlayerPrefs::SetInt(kBadgeRunsKey, PlayerPrefs::GetInt(kBadgeRunsKey) + 1);
    MatchPopUp2() = true;
  }
  // The count is read again after the step above: a stored 20 becomes 21 in this run, so the
  // badges go at once. At 21 the counting stops.
  if (PlayerPrefs::GetInt(kBadgeRunsKey) <= 20) return;
  if (SceneManager::ActiveSceneName() == scene::kMainMenu)
    for (GameObject* badge : NewText)
      if (badge) badge->SetActive(false);
}

void TextMove::Update() {
  // X1 is set only when Text1 is, so this check covers both.
  if (!X1) return;
  X1->Translate({-kSpeed * Time::deltaTime(), 0, 0});
  if (X1->position().x <= kEndX) {
    // The index runs 0, 1, 2 and back to 0.
    count = count + 1 == kNoticeCount ? 0 : count + 1;
    if (Text1->label) Text1->label->text = Notice(count);
    X1->SetPosition({kRestartX, X1->position().y, 0});
  }
}

void TextMove::MenuPopOff2() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (Menupop2) Menupop2->SetActive(false);
}

void TextMove::AginNotPopUpOff() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  const int32_t presses = PlayerPrefs::GetInt(kNotAgainKey);
  // One press is enough to stop the popup; the limit keeps the sum from overflowing.
  if (presses < INT32_MAX) PlayerPrefs::SetInt(kNotAgainKey, presses + 1);
  if (Menupop2) Menupop2->SetActive(false);
}

}  // namespace lumi
