// Feeds arbitrary text to the answer-list decoder. Whatever decodes must encode
// again and decode to the same list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "codec/answer_list_codec.h"
#include "codec/base64.h"

namespace {

void Check(const std::string& text) {
  std::string why;
  const auto list = lumi::answers::Decode(text, &why);
  if (!list) {
    if (why.empty() || why.find('\n') != std::string::npos) std::abort();
    return;
  }
  const std::string again = lumi::answers::Encode(*list);
  if (again.size() % 4 != 0) std::abort();
  std::string why_again;
  const auto round = lumi::answers::Decode(again, &why_again);
  if (!round || *round != *list) std::abort();
  if (lumi::answers::Encode(*round) != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as stored text, and the input as the record bytes behind the Base64,
  // so that mutations reach the record parser directly too.
  Check(std::string(reinterpret_cast<const char*>(data), size));
  Check(lumi::base64::Encode({data, size}));
  return 0;
}
