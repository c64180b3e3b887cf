#include "app/text.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>
#else
#include <utf8proc.h>
#endif

#include <cstdio>
#include <cstdlib>

#if defined(__EMSCRIPTEN__)
// NFC of valid UTF-8 by String.prototype.normalize; returns a malloc'ed string.
EM_JS(char*, lumi_web_nfc, (const char* s), {
  var out = UTF8ToString(s).normalize("NFC");
  var n = lengthBytesUTF8(out) + 1;
  var p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});
#endif

namespace lumi::text {

namespace {
#if defined(__EMSCRIPTEN__)
// The web build has no utf8proc: a strict decoder (no overlong forms, surrogates or values past
// U+10FFFF, as utf8proc) and the browser's own normalisation.
std::size_t Decode(std::string_view s, std::size_t i, int32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  unsigned char c = b(0);
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  int32_t v = n == 1 ? c : c & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(k) & 0x3F);
  }
  static const int32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  cp = v;
  return n;
}
void Append(std::string& out, int32_t cp) {
  auto u = static_cast<uint32_t>(cp);
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}
#else
// Decodes one code point at s[i]; returns its length, or 0 for an invalid sequence.
std::size_t Decode(std::string_view s, std::size_t i, int32_t& cp) {
  utf8proc_int32_t c = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  if (n <= 0) return 0;
  cp = c;
  return static_cast<std::size_t>(n);
}
void Append(std::string& out, int32_t cp) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(cp, buf);
  out.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(n));
}
#endif
bool IsControl(int32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }
}  // namespace

std::string Sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    int32_t cp;
    std::size_t n = Decode(s, i, cp);
    if (n == 0) {
      Append(out, 0xFFFD);
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string ToNFC(std::string_view s) {
  std::string clean = Sanitize(s);
#if defined(__EMSCRIPTEN__)
  char* r = lumi_web_nfc(clean.c_str());
  if (!r) return clean;
  std::string out(r);
#else
  utf8proc_uint8_t* r = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(clean.c_str()));
  if (!r) return clean;
  std::string out(reinterpret_cast<char*>(r));
#endif
  std::free(r);
  return out;
}

std::size_t CodePoints(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    int32_t cp;
    std::size_t n = Decode(s, i, cp);
    i += n ? n : 1;
    ++count;
  }
  return count;
}

std::string Truncate(std::string_view s, std::size_t limit) {
  return std::string(s.substr(0, GraphemePrefix(s, limit)));
}

std::string StripControls(std::string_view s, bool keep_newline) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    int32_t cp;
    std::size_t n = Decode(s, i, cp);
    if (n == 0) { ++i; continue; }
    if (!IsControl(cp) || (keep_newline && cp == '\n')) out.append(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string CleanInput(std::string_view s, std::size_t limit) {
  std::string t = ToNFC(StripControls(Sanitize(s)));
  if (limit > 0) t = Truncate(t, limit);
  return t;
}

std::string EscapeForTerminal(std::string_view s) {
  std::string clean = Sanitize(s), out;
  out.reserve(clean.size());
  for (std::size_t i = 0; i < clean.size();) {
    int32_t cp;
    std::size_t n = Decode(clean, i, cp);
    if (n == 0) { ++i; continue; }
    if (IsControl(cp) || cp == 0x2028 || cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) ||
        (cp >= 0x2066 && cp <= 0x2069)) {
      if (cp == '\n') out += "\\n";
      else if (cp == '\t') out += "\\t";
      else {
        char buf[16];
        std::snprintf(buf, sizeof buf, cp < 0x100 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(cp));
        out += buf;
      }
    } else {
      out.append(clean, i, n);
    }
    i += n;
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(s.substr(pos));
  return out;
}

// --- grapheme clusters and blank names

#if defined(__EMSCRIPTEN__)
// The byte length of the longest run of whole grapheme clusters of valid UTF-8 `s` that holds at
// most `limit` code points, by the browser's Intl.Segmenter; -1 where the browser has none.
EM_JS(int, lumi_web_grapheme_prefix, (const char* s, int limit), {
  if (typeof Intl === "undefined" || typeof Intl.Segmenter !== "function") return -1;
  var bytes = 0, points = 0;
  var segments = new Intl.Segmenter(undefined, {granularity: "grapheme"}).segment(UTF8ToString(s));
  for (var item of segments) {
    var n = Array.from(item.segment).length;
    if (points + n > limit) break;
    points += n;
    bytes += lengthBytesUTF8(item.segment);
  }
  return bytes;
});

namespace {
// The longest prefix of at most `limit` code points, cut anywhere between two code points.
std::size_t CodePointPrefix(std::string_view s, std::size_t limit) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < limit) {
    int32_t cp;
    std::size_t n = Decode(s, i, cp);
    i += n ? n : 1;
    ++count;
  }
  return i;
}
}  // namespace
#endif

std::size_t GraphemePrefix(std::string_view s, std::size_t limit) {
#if defined(__EMSCRIPTEN__)
  // The browser reads a string up to its first NUL and turns broken bytes into U+FFFD, which
  // changes byte lengths: such text is cut between code points.
  if (s.find('\0') == std::string_view::npos && Sanitize(s) == s) {
    const int n = lumi_web_grapheme_prefix(std::string(s).c_str(), static_cast<int>(limit < (1u << 30) ? limit : (1u << 30)));
    if (n >= 0) return static_cast<std::size_t>(n);
  }
  return CodePointPrefix(s, limit);
#else
  std::size_t i = 0, count = 0, cut = 0;
  int32_t prev = 0;
  bool have_prev = false;  // false at the start and after a broken byte: a cluster ends there
  utf8proc_int32_t state = 0;
  while (i < s.size()) {
    int32_t cp = 0;
    std::size_t n = Decode(s, i, cp);
    const bool valid = n > 0;
    if (!have_prev || !valid || utf8proc_grapheme_break_stateful(prev, cp, &state)) cut = i;
    if (count == limit) return cut;
    ++count;
    i += valid ? n : 1;
    prev = cp;
    have_prev = valid;
    if (!valid) state = 0;
  }
  return s.size();
#endif
}

bool IsBlankCodePoint(char32_t cp) {
  // White_Space and Default_Ignorable_Code_Point of the Unicode Character Database, and the
  // braille blank, which draws nothing either.
  static constexpr struct {
    char32_t lo, hi;
  } kRanges[] = {
      {0x0009, 0x000D}, {0x0020, 0x0020},   {0x0085, 0x0085},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},
      {0x034F, 0x034F}, {0x061C, 0x061C},   {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},
      {0x180B, 0x180F}, {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},   {0x2800, 0x2800},
      {0x3000, 0x3000}, {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
      {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
  };
  for (const auto& r : kRanges)
    if (cp >= r.lo && cp <= r.hi) return true;
  return false;
}

bool IsBlank(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    int32_t cp;
    std::size_t n = Decode(s, i, cp);
    if (n == 0 || !IsBlankCodePoint(static_cast<char32_t>(cp))) return false;
    i += n;
  }
  return true;
}

}  // namespace lumi::text
