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
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < limit) {
    int32_t cp;
    std::size_t n = Decode(s, i, cp);
    i += n ? n : 1;
    ++count;
  }
  return std::string(s.substr(0, i));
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

}  // namespace lumi::text
