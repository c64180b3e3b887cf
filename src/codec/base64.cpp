#include "codec/base64.h"

#include <array>
#include <bit>
#include <cstring>

namespace lumi::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits, or kNotBase64.
constexpr std::uint8_t kNotBase64 = 0xFF;
constexpr std::array<std::uint8_t, 256> MakeReverse() {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kNotBase64;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}
constexpr std::array<std::uint8_t, 256> kReverse = MakeReverse();

// Two characters for every 12 bits, and each character's six bits at its place in a group of four
// (an invalid character sets bit 31): the whole-group loops look up a table per two or one characters.
struct Tables {
  std::array<std::array<char, 2>, 4096> pairs{};
  std::array<std::array<std::uint32_t, 256>, 4> placed{};
};
constexpr Tables MakeTables() {
  Tables t;
  for (int i = 0; i < 4096; ++i) t.pairs[i] = {kAlphabet[i >> 6], kAlphabet[i & 63]};
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 256; ++c)
      t.placed[k][c] =
          kReverse[c] == kNotBase64 ? 0x80000000u : static_cast<std::uint32_t>(kReverse[c]) << (18 - 6 * k);
  return t;
}
constexpr Tables kTables = MakeTables();

constexpr std::uint32_t ByteSwap(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

bool Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

std::string HexByte(unsigned char c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[c >> 4] + kHex[c & 0xF];
}

}  // namespace

std::string Encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  EncodeTo(bytes, out);
  return out;
}

void EncodeTo(std::span<const std::uint8_t> bytes, std::string& text) {
  const std::size_t at = text.size();
  text.resize(at + (bytes.size() + 2) / 3 * 4, '=');
  char* o = text.data() + at;
  const std::uint8_t* p = bytes.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
    std::uint16_t high, low;
    std::memcpy(&high, kTables.pairs[v >> 12].data(), 2);
    std::memcpy(&low, kTables.pairs[v & 4095].data(), 2);
    const std::uint32_t word = std::endian::native == std::endian::little ? high | (std::uint32_t{low} << 16)
                                                                          : (std::uint32_t{high} << 16) | low;
    std::memcpy(o, &word, 4);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {  // one or two bytes: two or three characters, then the fill already in place
    const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (rest == 2 ? std::uint32_t{p[i + 1]} << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
}

std::string EncodeShort(std::span<const std::uint8_t> bytes) {
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  char* o = text.data();
  const std::uint8_t* p = bytes.data();
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (std::uint32_t{p[i + 1]} << 8) | p[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    const std::uint32_t v = (std::uint32_t{p[i]} << 16) | (rest == 2 ? std::uint32_t{p[i + 1]} << 8 : 0);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    if (rest == 2) o[2] = kAlphabet[(v >> 6) & 63];
  }
  return text;
}

std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, std::string* why) {
  if (text.size() % 4 != 0) {
    Fail(why, "not Base64: its length " + std::to_string(text.size()) + " is not a multiple of 4");
    return std::nullopt;
  }
  std::size_t fill = 0;
  if (!text.empty() && text.back() == '=') fill = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  const std::size_t data_chars = text.size() - fill;

  // Whole groups of four characters first; a character outside the alphabet stops this loop and
  // the one below finds it and names it.
  std::vector<std::uint8_t> out(data_chars / 4 * 3 + 2);
  std::uint8_t* o = out.data();
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 4 <= data_chars; i += 4, o += 3) {
    const std::uint32_t v = kTables.placed[0][t[i]] | kTables.placed[1][t[i + 1]] | kTables.placed[2][t[i + 2]] |
                            kTables.placed[3][t[i + 3]];
    if (v & 0x80000000u) break;
    if (v == 0) {  // zero bytes: a buffer's tail has many, taken eight characters at a time
      while (i + 12 <= data_chars && std::memcmp(t + i + 4, "AAAAAAAA", 8) == 0) {
        std::memset(o, 0, 6);
        i += 8, o += 6;
      }
    }
    // The three bytes in memory order and a spare one (overwritten by the next group or cut off), in one store.
    const std::uint32_t word = std::endian::native == std::endian::little ? ByteSwap(v) >> 8 : v << 8;
    std::memcpy(o, &word, 4);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
  std::uint32_t acc = 0;
  int bits = 0;
  for (; i < data_chars; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::uint8_t v = kReverse[c];
    if (v == kNotBase64) {
      std::string shown = (c >= 0x21 && c < 0x7F) ? std::string("'") + static_cast<char>(c) + "'" : HexByte(c);
      Fail(why, "not Base64: character " + shown + " at offset " + std::to_string(i));
      return std::nullopt;
    }
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  // A full last group leaves no bits over; one "=" leaves 2, two leave 4. They must be zero.
  if (acc != 0) {
    Fail(why, "not Base64: the last group has stray bits before its fill");
    return std::nullopt;
  }
  return out;
}

}  // namespace lumi::base64
