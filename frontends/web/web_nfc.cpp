// NFC in the browser: String.prototype.normalize (the web build has no utf8proc).
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "app/nfc.h"

// Returns a malloc'ed copy of the normalised text.
EM_JS(char*, lumi_web_nfc, (const char* s), {
  var out = UTF8ToString(s).normalize("NFC");
  var n = lengthBytesUTF8(out) + 1;
  var p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});

namespace lumi::text {

std::string NormalizeNFC(const std::string& valid_utf8) {
  char* r = lumi_web_nfc(valid_utf8.c_str());
  if (!r) return valid_utf8;
  std::string out(r);
  std::free(r);
  return out;
}

}  // namespace lumi::text
