/*
 * Checks at start whether a stored date can be offered and carries out the player's answer. Start
 * decodes the record to test it and to fill the popup, but keeps the text itself in stored_.
 * Resume hands that text to the session before loading the date screen, while Discard removes the
 * record. An empty stored_ means there is nothing to resume.
 */
#include "date/DateResume.h"

#include "app/engine.h"
#include "audio/SoundManager.h"
#include "date/DateHistory.h"
#include "date/DateManager.h"
#include "date/DateState.h"
#include "shell/scene_names.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(DateResume)

namespace {
void Forget() { date::BeatStore::Forget(); }
}  // namespace

void DateResume::Describe(Describer& d) {
  d.Field("Popup", &Popup);
  d.Field("Title", &Title);
  d.Field("Text", &Text);
  d.Op("Resume", [this] { Resume(); });
  d.Op("Discard", [this] { Discard(); });
}

void DateResume::Start() {
  if (Popup) Popup->SetActive(false);
  if (!PlayerPrefs::HasKey(DateManager::kResumeKey)) return;
  stored_ = PlayerPrefs::GetString(DateManager::kResumeKey);
  std::string why;
  const auto state = date::DecodeStateText(stored_, &why);
  if (!state) {
    Debug::Log("이어할 데이트 기록을 지웁니다: " + why);
    stored_.clear();
    Forget();
    engine().Notice(kDamagedNotice);
    return;
  }
  if (!Popup) return;
  if (Title) Title->text = kTitle;
  if (Text) Text->text = state->yourName + " · " + state->screen.place;
  Popup->SetActive(true);
}

void DateResume::Resume() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (stored_.empty()) return;
  Session& session = engine().session();
  // The history comes back with the date; a list that cannot be read leaves it empty.
  session.dateHistory = date::BeatStore::ReadLines().value_or(std::vector<DateHistory::Entry>{});
  session.date.resume = std::move(stored_);
  // A moved-from string has no certain content; clearing it makes a second press stop at the empty
  // check.
  stored_.clear();
  SceneManager::LoadScene(scene::kDate);
}

void DateResume::Discard() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  stored_.clear();
  Forget();
  if (Popup) Popup->SetActive(false);
}

}  // namespace lumi
