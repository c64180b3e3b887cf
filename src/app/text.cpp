#include "app/text.h"

#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>

namespace lumi::text {

namespace {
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
  utf8proc_uint8_t* r = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(clean.c_str()));
  if (!r) return clean;
  std::string out(reinterpret_cast<char*>(r));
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
