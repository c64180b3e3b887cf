#include "date/DateControls.h"

#include <algorithm>

#include "app/engine.h"
#include "app/utf8.h"
#include "audio/SoundManager.h"
#include "codec/base64.h"
#include "date/DateHistory.h"
#include "date/DateManager.h"
#include "date/DateState.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(DateControls)

namespace {
constexpr Color kLit{1.0f, 0.478f, 0.612f, 1};   // the pink of the screen's buttons
constexpr Color kUnlit{1.0f, 1.0f, 1.0f, 0.0f};  // nothing drawn
}  // namespace

void DateControls::Describe(Describer& d) {
  d.Ref("Date", Date);
  d.Ref("History", History);
  d.Field("GameView", &GameView);
  d.Field("BackButton", &BackButton);
  d.Field("SkipButton", &SkipButton);
  d.Field("AutoButton", &AutoButton);
  d.Field("SkipMark", &SkipMark);
  d.Field("AutoMark", &AutoMark);
  d.Op("Back", [this] { Back(); });
  d.Op("Skip", [this] { Skip(); });
  d.Op("Auto", [this] { Auto(); });
}

void DateControls::Start() {
  seen_ = DecodeSeen(PlayerPrefs::GetString(kSeenKey));
  skipUnread_ = PlayerPrefs::GetInt(kSkipUnreadKey, 0) == 1;
  pace_ = std::clamp(PlayerPrefs::GetInt(kAutoPaceKey, 1), 0, 2);
  if (Date) adverts_ = Date->Adverts();
  Mark(SkipMark, false);
  Mark(AutoMark, false);
}

void DateControls::OnDestroy() { StoreSeen(); }

// ------------------------------------------------------------------ per frame

void DateControls::Update() {
  if (!Date) return;
  // Shown with the date's view, until the date is finished (its end buttons leave nothing to go
  // back to or on with).
  const bool view = (!GameView || GameView->activeInHierarchy()) && !Date->EndButton->activeSelf();
  for (GameObject* b : {BackButton, SkipButton, AutoButton})
    if (b && b->activeSelf() != view) b->SetActive(view);

  if (Input::GetKeyDown("backspace") || Input::GetKeyDown("pageup")) Back();
  if (Input::GetKeyDown("s")) Skip();
  if (Input::GetKeyDown("a")) Auto();
  held_ = Input::GetKey("ctrl");

  if (Date->Beats() != seenBeat_) TakeBeat();

  // What stops skip and auto: a choice, the result and the end, an advertisement.
  const bool panel = Date->Chice2->activeSelf() || Date->Chice4->activeSelf() || Date->Chice6->activeSelf();
  const bool end = Date->EndButton->activeSelf() || Date->Result->activeSelf();
  const bool advert = Date->Adverts() != adverts_;
  adverts_ = Date->Adverts();
  if (panel || end || advert) {
    skip_ = false;
    if (panel || end) auto_ = false;
  }

  if (wait_ > 0) --wait_;
  if (skipping() && !panel && !end && !advert && NextOnly()) {
    const bool read = !beats_.empty() && Read(beats_.back().hash);
    if (!read && !skipUnread_) {
      skip_ = false;  // a line never read: the player reads it
    } else if (wait_ == 0) {
      wait_ = kSkipFrames;
      Press();
      return;
    }
  }
  if (auto_ && NextOnly()) {
    reading_ += Time::deltaTime();
    if (reading_ >= ReadingTime(Date->MainText->text, Date->TalkText->text, pace_)) Press();
  }
  Mark(SkipMark, skipping());
  Mark(AutoMark, auto_);
}

bool DateControls::NextOnly() const {
  return Date->AtBeat() && Date->NextButton->activeSelf() && !Date->Chice2->activeSelf() &&
         !Date->Chice4->activeSelf() && !Date->Chice6->activeSelf() && !Date->Result->activeSelf();
}

void DateControls::Press() {
  reading_ = 0;
  Date->NextCountButton();
}

void DateControls::TakeBeat() {
  seenBeat_ = Date->Beats();
  reading_ = 0;
  if (restored_) {  // the beat given back is already the last one kept
    restored_ = false;
    return;
  }
  // The beat left behind has been read.
  if (!beats_.empty()) {
    const uint32_t h = beats_.back().hash;
    auto it = std::lower_bound(seen_.begin(), seen_.end(), h);
    if (it == seen_.end() || *it != h) {
      seen_.insert(it, h);
      seenChanged_ = true;
      // Written with the next beat, in its transaction; the screen's end writes what is left.
      Date->WriteWithNextBeat(kSeenKey, EncodeSeen(seen_));
    }
  }
  if (ahead_ > 0) --ahead_;
  Date->quietAds = ahead_ > 0;
  Beat b;
  b.state = date::EncodeState(Date->State());
  b.lines = DateHistory::Lines().size();
  b.hash = LineHash(Date->NarrationKey(), Date->TalkKey());
  beats_.push_back(std::move(b));
  while (beats_.size() > kBackDepth) beats_.pop_front();
}

// ------------------------------------------------------------------ controls

void DateControls::Back() {
  if (!Date || beats_.empty() || Date->EndButton->activeSelf()) return;
  // At a beat it is the last one kept: back goes to the one before. Between beats (a timed
  // sequence under way) back goes to the beat just left.
  if (Date->AtBeat() && Date->Beats() == seenBeat_) {
    if (beats_.size() < 2) return;
    beats_.pop_back();
  }
  SoundManager::Play(*this, &SoundManager::Button, 1);
  const Beat& b = beats_.back();
  std::string why;
  auto state = date::DecodeState(b.state.data(), b.state.size(), &why);
  if (!state) {  // the state was encoded here; refused, the date stays where it is
    Debug::Log("되돌릴 수 없습니다: " + why);
    return;
  }
  skip_ = auto_ = false;
  Date->Restore(*state);
  if (History)
    History->CutBack(b.lines);
  else if (Session::Current().dateHistory.size() > b.lines)
    Session::Current().dateHistory.resize(b.lines);
  restored_ = true;
  ++ahead_;
  Date->quietAds = true;
}

void DateControls::Skip() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  skip_ = !skip_;
  wait_ = 0;
  if (skip_) auto_ = false;
}

void DateControls::Auto() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  auto_ = !auto_;
  reading_ = 0;
  if (auto_) skip_ = false;
}

void DateControls::Mark(Image* mark, bool on) {
  if (mark) mark->color = on ? kLit : kUnlit;
}

// ------------------------------------------------------------------ read lines

bool DateControls::Read(uint32_t hash) const { return std::binary_search(seen_.begin(), seen_.end(), hash); }

void DateControls::StoreSeen() {
  if (!seenChanged_) return;
  seenChanged_ = false;
  // The lines read at the last beat, which no beat after it took: written without waiting for the
  // disk, as a beat is.
  PlayerPrefs::Transaction t(PreferenceStore::Durability::kWritten);
  PlayerPrefs::SetString(kSeenKey, EncodeSeen(seen_));
  t.Commit();
}

std::size_t DateControls::storedBytes() const {
  std::size_t n = 0;
  for (const Beat& b : beats_) n += b.state.size();
  return n;
}

float DateControls::ReadingTime(std::string_view narration, std::string_view talk, int pace) {
  std::size_t chars = 0;
  for (std::string_view s : {narration, talk})
    for ([[maybe_unused]] auto item : utf8::CodePoints(s)) ++chars;
  static constexpr float kPace[] = {1.5f, 1.0f, 0.6f};
  return (1.5f + 0.05f * static_cast<float>(chars)) * kPace[std::clamp(pace, 0, 2)];
}

uint32_t DateControls::LineHash(std::string_view narrationKey, std::string_view talkKey) {
  uint32_t h = 2166136261u;
  auto mix = [&h](std::string_view s) {
    for (char c : s) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
  };
  mix(narrationKey);
  mix("|");
  mix(talkKey);
  return h;
}

std::string DateControls::EncodeSeen(const std::vector<uint32_t>& sorted) {
  std::vector<uint8_t> bytes;
  bytes.reserve(sorted.size() * 4);
  for (uint32_t h : sorted)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(h >> (8 * i)));
  return base64::EncodeShort(bytes);
}

std::vector<uint32_t> DateControls::DecodeSeen(std::string_view text) {
  auto bytes = base64::Decode(text);
  if (!bytes || bytes->size() % 4 != 0) return {};
  std::vector<uint32_t> out;
  out.reserve(bytes->size() / 4);
  for (std::size_t i = 0; i < bytes->size(); i += 4)
    out.push_back(static_cast<uint32_t>((*bytes)[i]) | static_cast<uint32_t>((*bytes)[i + 1]) << 8u |
                  static_cast<uint32_t>((*bytes)[i + 2]) << 16u | static_cast<uint32_t>((*bytes)[i + 3]) << 24u);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace lumi
