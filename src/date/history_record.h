// The stored forms of a date's history: the whole list of lines (the record of
// "이어하는데이트기록") and the lines added after it (the record of "이어하는데이트기록추가"), which
// names the whole record it follows so that it is never joined to another. Both are Base64 text;
// docs/ENGINE.md has the layout. Nothing here touches the store (date/beat_store.h does).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/session.h"

namespace lumi::date {

using HistoryLine = Session::HistoryLine;
// The names stored for the narration's lines and the player's.
inline constexpr const char* kNarrationMark = "나레이션";
inline constexpr const char* kPlayerMark = "나";

// The whole list: a count, then each line's kind (1 the partner, 0 anyone else), name and text.
// Nothing is returned when the text is not such a list.
std::string EncodeLines(std::span<const HistoryLine> lines);
std::optional<std::vector<HistoryLine>> DecodeLines(std::string_view text);

// What a record of added lines follows: the whole record's count of lines and the CRC-32 of its
// stored text.
struct LinesBase {
  std::size_t lines = 0;
  uint32_t crc = 0;
  friend bool operator==(const LinesBase&, const LinesBase&) = default;
};
LinesBase BaseOf(std::string_view wholeText, std::size_t lines);

// The added lines: "+", the base's count and CRC, then the lines as the whole list has them.
std::string EncodeAddedLines(const LinesBase& base, std::span<const HistoryLine> added);
struct AddedLines {
  LinesBase base;
  std::vector<HistoryLine> lines;
};
std::optional<AddedLines> DecodeAddedLines(std::string_view text);

// The history as the two records hold it: the whole list, then the added lines where they follow
// that very list (a record of added lines written for another whole list, or damaged, is left
// out). Nothing when the whole list cannot be read.
std::optional<std::vector<HistoryLine>> JoinLines(std::string_view wholeText, std::string_view addedText);

}  // namespace lumi::date
