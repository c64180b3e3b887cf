// UTF-8 helpers: code points, NFC, limits, and safe terminal output.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lumi::text {

// Replaces invalid UTF-8 sequences with U+FFFD.
std::string Sanitize(std::string_view s);
std::string ToNFC(std::string_view s);
std::size_t CodePoints(std::string_view s);
// The longest start of `s` of at most `limit` code points that ends where a grapheme cluster
// ends: never cuts a UTF-8 sequence, nor a letter from its marks, nor an emoji joined by
// zero-width joiners, nor a flag.
std::string Truncate(std::string_view s, std::size_t limit);
// Removes C0/C1 control characters (and DEL), keeping '\n' when keep_newline.
std::string StripControls(std::string_view s, bool keep_newline = false);
// What a text field keeps of typed text: valid UTF-8, NFC, no control characters, at most limit
// code points cut as Truncate cuts (limit 0 means no limit).
std::string CleanInput(std::string_view s, std::size_t limit);
// Control characters shown as \n, \t, \x1b ... so that nothing typed can steer a terminal.
std::string EscapeForTerminal(std::string_view s);
// Replaces every occurrence of `from` with `to` in one literal pass (no re-scanning of inserted text).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

// Space of any width, a zero-width or other invisible format character, a variation selector, a
// Hangul filler, a byte-order mark: a code point that shows nothing by itself.
bool IsBlankCodePoint(char32_t cp);
// Whether a text shows nothing: empty, or only such code points (broken UTF-8 is not blank).
// A name that is blank counts as no name.
bool IsBlank(std::string_view s);

}  // namespace lumi::text
