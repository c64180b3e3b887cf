// Feeds arbitrary bytes to the decoders of the date's stored history: the whole list and the
// record of added lines, as the bytes of their Base64 (so that mutations reach the fields) and as
// stored text; the first byte splits the input into a whole list and added lines to be joined.
// Whatever decodes must encode again to text that decodes to the same lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "codec/base64.h"
#include "date/history_record.h"

namespace {

using lumi::date::HistoryLine;

bool Same(const std::vector<HistoryLine>& a, const std::vector<HistoryLine>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].partner != b[i].partner || a[i].name != b[i].name || a[i].text != b[i].text ||
        a[i].speaker != b[i].speaker)
      return false;
  return true;
}

void Check(std::string_view text) {
  if (const auto lines = lumi::date::DecodeLines(text)) {
    const auto again = lumi::date::DecodeLines(lumi::date::EncodeLines(*lines));
    if (!again || !Same(*again, *lines)) std::abort();
  }
  if (const auto added = lumi::date::DecodeAddedLines(text)) {
    const auto again = lumi::date::DecodeAddedLines(lumi::date::EncodeAddedLines(added->base, added->lines));
    if (!again || !(again->base == added->base) || !Same(again->lines, added->lines)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  Check(std::string_view(reinterpret_cast<const char*>(data), size));
  Check(lumi::base64::Encode(bytes));
  if (size > 0) {
    const std::size_t cut = 1 + data[0] % size;
    const std::string whole = lumi::base64::Encode(bytes.subspan(1, cut - 1));
    const std::string added = lumi::base64::Encode(bytes.subspan(cut));
    const auto joined = lumi::date::JoinLines(whole, added);
    const auto alone = lumi::date::DecodeLines(whole);
    if (joined.has_value() != alone.has_value()) std::abort();
    if (joined && joined->size() < alone->size()) std::abort();
  }
  return 0;
}
