// Unicode's tables in the browser: String.prototype.normalize and Intl.Segmenter (the web build
// has no utf8proc).
#include <emscripten/emscripten.h>

#include <cstdlib>

#include "app/text.h"
#include "app/unicode.h"
#include "app/utf8.h"

// Returns a malloc'ed copy of the normalised text.
EM_JS(char*, lumi_web_nfc, (const char* s), {
  var out = UTF8ToString(s).normalize("NFC");
  var n = lengthBytesUTF8(out) + 1;
  var p = _malloc(n);
  stringToUTF8(out, p, n);
  return p;
});

// The byte length of the longest run of whole grapheme clusters of valid UTF-8 `s` that holds at
// most `limit` code points, by the browser's Intl.Segmenter; -1 where the browser has none.
EM_JS(int, lumi_web_grapheme_prefix, (const char* s, int limit), {
  if (typeof Intl == "undefined" || typeof Intl.Segmenter != "function") return -1;
  var bytes = 0, points = 0;
  // One segmenter for every call: making one costs far more than a short text's segmenting.
  var segmenter =
      Module.lumiGraphemes || (Module.lumiGraphemes = new Intl.Segmenter(undefined, {granularity : "grapheme"}));
  var segments = segmenter.segment(UTF8ToString(s));
  for (var item of segments) {
    var n = Array.from(item.segment).length;
    if (points + n > limit) break;
    points += n;
    bytes += lengthBytesUTF8(item.segment);
  }
  return bytes;
});

namespace lumi::text {

std::string NormalizeNFC(const std::string& valid_utf8) {
  char* r = lumi_web_nfc(valid_utf8.c_str());
  if (!r) return valid_utf8;
  std::string out(r);
  std::free(r);
  return out;
}

std::size_t GraphemePrefix(std::string_view s, std::size_t limit) {
  // A text of at most `limit` code points is kept whole, with no call into the page.
  std::size_t points = 0;
  for ([[maybe_unused]] auto cp : utf8::CodePoints(s)) {
    if (++points > limit) break;
  }
  if (points <= limit) return s.size();
  // The browser reads a string up to its first NUL and turns broken bytes into U+FFFD, which
  // changes byte lengths: such text is cut between code points.
  if (s.find('\0') == std::string_view::npos && Sanitize(s) == s) {
    const int n =
        lumi_web_grapheme_prefix(std::string(s).c_str(), static_cast<int>(limit < (1u << 30) ? limit : (1u << 30)));
    if (n >= 0) return static_cast<std::size_t>(n);
  }
  std::size_t count = 0;
  for (auto [at, cp] : utf8::CodePoints(s)) {
    if (count == limit) return at;
    ++count;
  }
  return s.size();
}

}  // namespace lumi::text
