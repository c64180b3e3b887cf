// UTF-8 code points: the one decoder that every part of the program reads text with. Its rules
// are utf8proc's (the library behind the native build's normalisation): a sequence counts only in
// its shortest form, never encodes a surrogate (U+D800..U+DFFF) and never passes U+10FFFF; any
// other byte stands alone as one invalid unit. Header-only and free of libraries, so that every
// build (the fuzzer and the browser too) reads text the same way.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lumi::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

inline bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

struct CodePoint {
  char32_t value = 0;        // kReplacement for an invalid unit
  std::uint32_t length = 0;  // bytes, at least 1
  bool valid = false;
};

// The code point that begins at s[i] (i < s.size()).
inline CodePoint DecodeAt(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char c = b(0);
  if (c < 0x80) return {c, 1, true};
  const std::size_t left = s.size() - i;
  constexpr CodePoint kInvalid{kReplacement, 1, false};
  if (c < 0xC2) return kInvalid;  // a continuation byte, or the lead of an overlong pair
  if (c < 0xE0) {
    if (left < 2 || !IsContinuation(s[i + 1])) return kInvalid;
    return {static_cast<char32_t>(((c & 0x1F) << 6) | (b(1) & 0x3F)), 2, true};
  }
  if (c < 0xF0) {
    if (left < 3 || !IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2])) return kInvalid;
    const char32_t v = static_cast<char32_t>(((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return kInvalid;
    return {v, 3, true};
  }
  if (c < 0xF5) {
    if (left < 4 || !IsContinuation(s[i + 1]) || !IsContinuation(s[i + 2]) || !IsContinuation(s[i + 3]))
      return kInvalid;
    const char32_t v =
        static_cast<char32_t>(((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F));
    if (v < 0x10000 || v > 0x10FFFF) return kInvalid;
    return {v, 4, true};
  }
  return kInvalid;
}

// Appends a code point (U+FFFD for a surrogate or a value past U+10FFFF).
inline void Append(std::string& out, char32_t cp) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    const char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else if (cp < 0x10000) {
    const char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  } else {
    const char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                       static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 4);
  }
}

// The code points of a text in order, each with its offset: for (auto [at, cp] : CodePoints(s)).
class CodePoints {
 public:
  struct Item {
    std::size_t at;
    CodePoint cp;
  };
  class iterator {
   public:
    iterator(std::string_view s, std::size_t i) : s_(s), i_(i) { Read(); }
    Item operator*() const { return {i_, cp_}; }
    iterator& operator++() {
      i_ += cp_.length;
      Read();
      return *this;
    }
    bool operator!=(const iterator& o) const { return i_ != o.i_; }

   private:
    void Read() {
      if (i_ < s_.size()) cp_ = DecodeAt(s_, i_);
    }
    std::string_view s_;
    std::size_t i_;
    CodePoint cp_;
  };
  explicit CodePoints(std::string_view s) : s_(s) {}
  iterator begin() const { return {s_, 0}; }
  iterator end() const { return {s_, s_.size()}; }

 private:
  std::string_view s_;
};

// Whether every byte of a text belongs to a valid sequence.
inline bool IsValid(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xF0) == 0xE0 && s.size() - i >= 3) {  // three bytes (Hangul), checked inline
      const auto c1 = static_cast<unsigned char>(s[i + 1]), c2 = static_cast<unsigned char>(s[i + 2]);
      if ((((c1 ^ 0x80) | (c2 ^ 0x80)) & 0xC0) != 0) return false;              // both continuation bytes
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0)) return false;  // overlong; surrogate
      i += 3;
      continue;
    }
    const CodePoint cp = DecodeAt(s, i);
    if (!cp.valid) return false;
    i += cp.length;
  }
  return true;
}

}  // namespace lumi::utf8
