#pragma once

// Standard Base64 (RFC 4648 alphabet, "=" fill, no line breaks).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumi::base64 {

std::string Encode(std::span<const std::uint8_t> bytes);
// Appends the encoding to `out`.
void EncodeTo(std::span<const std::uint8_t> bytes, std::string& out);
// The same text, by the 64 letters alone rather than the 8 KiB table of pairs: for short values
// written now and then (a date's beat), when that table has left the caches and its lookups
// would fetch it again line by line.
std::string EncodeShort(std::span<const std::uint8_t> bytes);

// Strict decoding: the length must be a multiple of four, "=" may only fill the
// last group, and the unused bits of the last group must be zero. Anything else
// is rejected with a one-line reason in *why.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, std::string* why = nullptr);

}  // namespace lumi::base64
