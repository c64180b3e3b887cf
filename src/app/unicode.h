// The parts of text handling that need Unicode's tables, so each platform brings its own:
// normalisation form C and grapheme clusters. Natively utf8proc does both (platform/posix/
// unicode.cpp); in the browser, String.prototype.normalize and Intl.Segmenter
// (platform/web/unicode_web.cpp), as the web build has no utf8proc.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace lumi::text {

// The NFC form of valid UTF-8, read up to its first NUL (as a C string); the text itself if the
// platform cannot normalise it.
std::string NormalizeNFC(const std::string& valid_utf8);

// The byte length of the longest run of whole grapheme clusters of `s` that holds at most `limit`
// code points (so an emoji joined by zero-width joiners is never cut in half). A broken byte ends
// a cluster; where the platform has no cluster rules, the cut falls between code points.
std::size_t GraphemePrefix(std::string_view s, std::size_t limit);

}  // namespace lumi::text
