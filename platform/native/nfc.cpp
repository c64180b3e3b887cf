// NFC by utf8proc, which the native build links.
#include "app/nfc.h"

#include <utf8proc.h>

#include <cstdlib>

namespace lumi::text {

std::string NormalizeNFC(const std::string& valid_utf8) {
  utf8proc_uint8_t* r = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(valid_utf8.c_str()));
  if (!r) return valid_utf8;
  std::string out(reinterpret_cast<char*>(r));
  std::free(r);
  return out;
}

}  // namespace lumi::text
