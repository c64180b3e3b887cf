// The date under way in the preference store, written at every beat in one transaction: its
// state, and its history as two records, the whole list as it was at some beat and the lines added
// since. A beat writes the state and the added lines; the whole list is written again when the
// added lines pass kMostAddedBytes, when the history is no longer the one the whole list began
// (going back cut it), and at the first beat of a screen. So a beat late in a date writes as
// little as one early in it, and a kill at any moment leaves the beat before or this one whole.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "date/history_record.h"

namespace lumi::date {

class BeatStore {
 public:
  static constexpr const char* kStateKey = "이어하는데이트";
  static constexpr const char* kLinesKey = "이어하는데이트기록";
  static constexpr const char* kAddedLinesKey = "이어하는데이트기록추가";
  // The added lines' bytes past which the whole list is written again (with the state, one page of
  // the store's file holds the beat).
  static constexpr std::size_t kMostAddedBytes = 1024;

  // Writes the beat (the state as stored text and the history so far) in one transaction that
  // outlives a kill without waiting for the disk. False when the store kept the beat before.
  bool Write(const std::string& stateText, const std::vector<HistoryLine>& lines);
  // The next beat writes the whole list again (the history was cut back or replaced).
  void Rewrite() { whole_.reset(); }
  // An entry written with the next beat, in its transaction (the lines read, which grow at the
  // beats of a first date), rather than in a commit of its own; a later one for the same key
  // takes its place.
  void WriteWithNextBeat(const char* key, std::string value);
  // How many whole lists were written (for the tests).
  std::size_t WholeWrites() const { return wholeWrites_; }

  // The history of the date left unfinished, from both records; nothing when the whole list is
  // missing or cannot be read.
  static std::optional<std::vector<HistoryLine>> ReadLines();
  // Removes the date's records, in one transaction.
  static bool Forget();

 private:
  std::optional<LinesBase> whole_;  // what the whole list holds, as this store wrote it
  const char* withKey_ = nullptr;   // the entry to write with the next beat
  std::string withValue_;
  std::size_t added_ = 0;  // the lines in the record of added lines as written
  std::size_t wholeWrites_ = 0;
};

}  // namespace lumi::date
