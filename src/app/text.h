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
// The first `limit` code points (never cuts a sequence).
std::string Truncate(std::string_view s, std::size_t limit);
// Removes C0/C1 control characters (and DEL), keeping '\n' when keep_newline.
std::string StripControls(std::string_view s, bool keep_newline = false);
// What a text field keeps of typed text: valid UTF-8, NFC, no control characters, at most limit
// code points (limit 0 means no limit).
std::string CleanInput(std::string_view s, std::size_t limit);
// Control characters shown as \n, \t, \x1b ... so that nothing typed can steer a terminal.
std::string EscapeForTerminal(std::string_view s);
// Replaces every occurrence of `from` with `to` in one literal pass (no re-scanning of inserted text).
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);

}  // namespace lumi::text
