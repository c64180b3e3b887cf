// Unicode normalisation form C: the one part of text handling that needs Unicode's tables, so each
// platform brings its own. Natively utf8proc does it (platform/native/nfc.cpp); in the browser,
// String.prototype.normalize (frontends/web/web_nfc.cpp), as the web build has no utf8proc.
#pragma once
#include <string>
#include <string_view>

namespace lumi::text {

// The NFC form of valid UTF-8, read up to its first NUL (as a C string); the text itself if the
// platform cannot normalise it.
std::string NormalizeNFC(const std::string& valid_utf8);

}  // namespace lumi::text
