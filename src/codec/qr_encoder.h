#pragma once

// QR codes (ISO/IEC 18004) of a text in byte mode at medium error correction (level M), in the
// smallest version that holds it, with the mask of the lowest penalty. For builds without a QR
// library (the page); the desktop's card uses libqrencode.

#include <cstdint>
#include <string_view>
#include <vector>

namespace lumi::qr {

// The modules, `width` x `width` row by row from the top, 1 for dark, without the quiet zone.
// Empty with width 0 for a text longer than version 40 holds (2331 bytes).
std::vector<std::uint8_t> Encode(std::string_view text, int& width);

}  // namespace lumi::qr
