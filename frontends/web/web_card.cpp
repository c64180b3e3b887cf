// The page draws no result card yet: it shares the message alone, so it needs no QR encoder.
#include "results/ResultCard.h"

namespace lumi::card {

std::vector<uint8_t> QrModules(const std::string&, int& width) {
  width = 0;
  return {};
}

}  // namespace lumi::card
