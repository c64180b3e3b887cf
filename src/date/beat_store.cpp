#include "date/beat_store.h"

#include <span>

#include "app/prefs.h"

namespace lumi::date {

bool BeatStore::Write(const std::string& stateText, const std::vector<HistoryLine>& lines) {
  const std::size_t n = lines.size();
  std::string added;
  bool whole = !whole_ || n < whole_->lines;
  if (!whole && n != whole_->lines + added_) {
    added = EncodeAddedLines(*whole_, std::span(lines).subspan(whole_->lines));
    whole = added.size() > kMostAddedBytes * 4 / 3;
  }
  std::string wholeText;
  LinesBase base;
  if (whole) {
    wholeText = EncodeLines(lines);
    base = BaseOf(wholeText, n);
    added = EncodeAddedLines(base, {});
  }
  // Written at every beat: a kill at any moment leaves this beat or the one before, without
  // waiting for the disk (a power cut may take the last few beats back).
  PlayerPrefs::Transaction t(PreferenceStore::Durability::kWritten);
  PlayerPrefs::SetString(kStateKey, stateText);
  if (whole) PlayerPrefs::SetString(kLinesKey, wholeText);
  if (!added.empty()) PlayerPrefs::SetString(kAddedLinesKey, added);
  if (withKey_) PlayerPrefs::SetString(withKey_, withValue_);
  if (!t.Commit()) return false;
  withKey_ = nullptr;
  withValue_.clear();
  if (whole) {
    whole_ = base;
    ++wholeWrites_;
  }
  added_ = n - whole_->lines;
  return true;
}

void BeatStore::WriteWithNextBeat(const char* key, std::string value) {
  withKey_ = key;
  withValue_ = std::move(value);
}

std::optional<std::vector<HistoryLine>> BeatStore::ReadLines() {
  if (!PlayerPrefs::HasKey(kLinesKey)) return std::nullopt;
  return JoinLines(PlayerPrefs::GetString(kLinesKey), PlayerPrefs::GetString(kAddedLinesKey));
}

bool BeatStore::Forget() {
  PlayerPrefs::Transaction t;
  for (const char* key : {kStateKey, kLinesKey, kAddedLinesKey}) PlayerPrefs::DeleteKey(key);
  return t.Commit();
}

}  // namespace lumi::date
