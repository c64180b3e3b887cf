#include "app/text.h"

#include <cstdio>

#include "app/nfc.h"
#include "app/utf8.h"

namespace lumi::text {

namespace {
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }
}  // namespace

std::string Sanitize(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (auto [at, cp] : utf8::CodePoints(s)) {
    if (cp.valid) out.append(s.substr(at, cp.length));
    else utf8::Append(out, utf8::kReplacement);
  }
  return out;
}

std::string ToNFC(std::string_view s) { return NormalizeNFC(Sanitize(s)); }

std::size_t CodePoints(std::string_view s) {
  std::size_t count = 0;
  for ([[maybe_unused]] auto item : utf8::CodePoints(s)) ++count;
  return count;
}

std::string Truncate(std::string_view s, std::size_t limit) {
  std::size_t i = 0, count = 0;
  while (i < s.size() && count < limit) {
    i += utf8::DecodeAt(s, i).length;
    ++count;
  }
  return std::string(s.substr(0, i));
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
      if (cp == '\n') out += "\\n";
      else if (cp == '\t') out += "\\t";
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
