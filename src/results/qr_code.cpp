// The result card's QR code, by libqrencode.
#include <qrencode.h>

#include <memory>

#include "results/ResultCard.h"

namespace lumi::card {

std::vector<uint8_t> QrModules(const std::string& text, int& width) {
  width = 0;
  // Version 0 lets the library choose the symbol size, and the custom deleter frees the code on
  // every return.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> qr(QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1),
                                                     &QRcode_free);
  if (!qr || qr->width <= 0) return {};
  const auto n = static_cast<std::size_t>(qr->width);
  std::vector<uint8_t> out(n * n);
  // Bit 0 of a libqrencode module byte is its colour, 1 for dark; the higher bits carry other
  // flags.
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = qr->data[i] & 1;
  width = qr->width;
  return out;
}

}  // namespace lumi::card
