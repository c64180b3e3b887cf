// The words of the screens outside the date (the main menu and its popups, the test, the result
// screen and the saved-result viewer), read from content/text/<file>.json: one object of texts by
// key. A text may hold one slot, {name}, filled in one literal pass by the engine's FillSlot (the
// one the engine's notices use): what it inserts is never read again. A missing or
// damaged file leaves every line of that file empty; the game goes on.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumi::words {

// The files, as content names them without "text/" and ".json".
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kQuiz = "quiz";
inline constexpr const char* kResults = "results";

// The text of `key` in `file`: "" when the file or the key is missing. Each file is read once.
const std::string& Text(std::string_view file, std::string_view key);
// The text with its slot {`slot`} filled with `value`.
std::string Filled(std::string_view file, std::string_view key, std::string_view slot, std::string_view value);

// Reads one file's JSON text: the texts by key, or an empty list with `error` set.
std::vector<std::pair<std::string, std::string>> Parse(const std::string& json_text, std::string& error);

}  // namespace lumi::words
