/*
 * Cleans, measures and rewrites UTF-8 text. Much of it walks the text with utf8::CodePoints, which
 * also yields malformed units, marked as not valid; Sanitize replaces them, StripControls drops
 * them. ToNFC, CleanInput and EscapeForTerminal sanitise first, so their later steps work on
 * well-formed text.
 */
#include "app/text.h"

#include <cstdio>

#include "app/unicode.h"
#include "app/utf8.h"

namespace lumi::text {

namespace {
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }
}  // namespace

std::string Sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (auto [at, cp] : utf8::CodePoints(s)) {
    if (cp.valid)
      out.append(s.substr(at, cp.length));
    else
      utf8::Append(out, utf8::kReplacement);
  }
  return out;
}

std::string ToNFC(std::string_view s) { return NormalizeNFC(Sanitize(s)); }

std::size_t CodePoints(std::string_view s) {
  std::size_t count = 0;
  // A malformed unit counts as one too.
  for ([[maybe_unused]] auto item : utf8::CodePoints(s)) ++count;
  return count;
}

std::string Truncate(std::string_view s, std::size_t limit) {
  return std::string(s.substr(0, GraphemePrefix(s, limit)));
}

std::string StripControls(std::string_view s, bool keep_newline) {
  std::string out;
  out.reserve(s.size());
  for (auto [at, cp] : utf8::CodePoints(s)) {
    if (!cp.valid) continue;
    if (!IsControl(cp.value) || (keep_newline && cp.value == '\n')) out.append(s.substr(at, cp.length));
  }
  return out;
}

std::string CleanInput(std::string_view s, std::size_t limit) {
  // Sanitize comes first because StripControls drops malformed units; this way they stay visible
  // as the replacement character. Composing comes before the cut, so that the limit applies to the
  // composed text. A limit of 0 means no limit.
  std::string t = ToNFC(StripControls(Sanitize(s)));
  if (limit > 0) t = Truncate(t, limit);
  return t;
}

std::string EscapeForTerminal(std::string_view s) {
  std::string clean = Sanitize(s), out;
  out.reserve(clean.size());
  for (auto [at, u] : utf8::CodePoints(clean)) {
    const char32_t cp = u.value;  // every unit of a sanitised text is valid
    if (IsControl(cp) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069)) {
      if (cp == '\n')
        out += "\\n";
      else if (cp == '\t')
        out += "\\t";
      else {
        char buf[16];
        std::snprintf(buf, sizeof buf, cp < 0x100 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(cp));
        out += buf;
      }
    } else {
      out.append(clean, at, u.length);
    }
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty `from` would be found at `pos` again and again without moving it, and the loop would
  // not end.
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    // Goes on after the match in the source, so what `to` put in is not searched again: "aa" to
    // "b" turns "aaa" into "ba".
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

// --- blank names

bool IsBlankCodePoint(char32_t cp) {
  // White_Space and Default_Ignorable_Code_Point of the Unicode Character Database, and the
  // braille blank, which draws nothing either.
  static constexpr struct {
    char32_t lo, hi;
  } kRanges[] = {
      {0x0009, 0x000D}, {0x0020, 0x0020}, {0x0085, 0x0085}, {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
      {0x061C, 0x061C}, {0x115F, 0x1160}, {0x1680, 0x1680}, {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},
      {0x2028, 0x202F}, {0x205F, 0x206F}, {0x2800, 0x2800}, {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
      {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  for (const auto& r : kRanges)
    if (cp >= r.lo && cp <= r.hi) return true;
  return false;
}

// An empty text is blank; a malformed unit makes a text not blank.
bool IsBlank(std::string_view s) {
  for ([[maybe_unused]] auto [at, cp] : utf8::CodePoints(s))
    if (!cp.valid || !IsBlankCodePoint(cp.value)) return false;
  return true;
}

}  // namespace lumi::text
