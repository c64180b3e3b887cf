// Feeds arbitrary bytes to the date-state decoder: as they are, with their checksum made right
// (so that mutations reach the fields behind it), and as stored text. Whatever decodes must
// encode again and decode to the same state.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "date/DateState.h"

namespace {

void Check(const std::uint8_t* data, std::size_t size) {
  std::string why;
  const auto state = lumi::date::DecodeState(data, size, &why);
  if (!state) {
    if (why.empty() || why.find('\n') != std::string::npos) std::abort();
    return;
  }
  const std::vector<std::uint8_t> again = lumi::date::EncodeState(*state);
  std::string why_again;
  const auto round = lumi::date::DecodeState(again.data(), again.size(), &why_again);
  if (!round || !(*round == *state)) std::abort();
  if (lumi::date::EncodeState(*round) != again) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check(data, size);
  if (size >= 8) {
    std::vector<std::uint8_t> sealed(data, data + size);
    const std::uint32_t c = lumi::date::StateChecksum(sealed.data(), size - 4);
    for (int i = 0; i < 4; ++i) sealed[size - 4 + i] = static_cast<std::uint8_t>(c >> (8 * i));
    Check(sealed.data(), sealed.size());
  }
  std::string why;
  const auto text = lumi::date::DecodeStateText(std::string(reinterpret_cast<const char*>(data), size), &why);
  if (!text && (why.empty() || why.find('\n') != std::string::npos)) std::abort();
  return 0;
}
