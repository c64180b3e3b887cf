// Unicode's tables by utf8proc, which the native build links.
#include "app/unicode.h"

#include <utf8proc.h>

#include <cstdlib>

#include "app/utf8.h"

namespace lumi::text {

std::string NormalizeNFC(const std::string& valid_utf8) {
  utf8proc_uint8_t* r = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(valid_utf8.c_str()));
  if (!r) return valid_utf8;
  std::string out(reinterpret_cast<char*>(r));
  std::free(r);
  return out;
}

std::size_t GraphemePrefix(std::string_view s, std::size_t limit) {
  std::size_t count = 0, cut = 0;
  char32_t prev = 0;
  bool have_prev = false;  // false at the start and after a broken byte: a cluster ends there
  utf8proc_int32_t state = 0;
  for (auto [at, cp] : utf8::CodePoints(s)) {
    if (!have_prev || !cp.valid ||
        utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(prev), static_cast<utf8proc_int32_t>(cp.value),
                                         &state))
      cut = at;
    if (count == limit) return cut;
    ++count;
    prev = cp.value;
    have_prev = cp.valid;
    if (!cp.valid) state = 0;
  }
  return s.size();
}

}  // namespace lumi::text
