// The one UTF-8 decoder reads every byte sequence as utf8proc does: the same code point and length
// for each valid sequence and the same refusal of every invalid one (overlong forms, surrogates,
// values past U+10FFFF, cut and broken sequences), over every sequence of up to three bytes and
// every four-byte sequence whose continuation bytes lie at the edges of their range.
#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>

#include "app/text.h"
#include "app/utf8.h"

namespace lumi {
namespace {

// Compares the decoder with utf8proc on a buffer; returns a description of the first difference.
std::string Differs(const std::string& s) {
  utf8proc_int32_t ref = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data()),
                                  static_cast<utf8proc_ssize_t>(s.size()), &ref);
  const utf8::CodePoint cp = utf8::DecodeAt(s, 0);
  const bool valid = n > 0;
  if (cp.valid != valid ||
      (valid && (cp.length != static_cast<std::uint32_t>(n) || cp.value != static_cast<char32_t>(ref))) ||
      (!valid && (cp.length != 1 || cp.value != utf8::kReplacement))) {
    std::string hex;
    for (unsigned char c : s) hex += " " + std::to_string(c);
    return "bytes" + hex;
  }
  return "";
}

TEST(Utf8, DecodesEverySequenceAsUtf8procDoes) {
  int checked = 0;
  std::string s;
  for (int a = 0; a < 256; ++a) {
    s.assign(1, static_cast<char>(a));
    ASSERT_EQ(Differs(s), "");
    for (int b = 0; b < 256; ++b) {
      s.assign({static_cast<char>(a), static_cast<char>(b)});
      ASSERT_EQ(Differs(s), "");
      if (a < 0xE0) continue;  // a third byte changes nothing after a one- or two-byte lead
      for (int c = 0; c < 256; ++c) {
        s.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
        ASSERT_EQ(Differs(s), "");
        ++checked;
      }
    }
  }
  const int edges[] = {0x00, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
  for (int a = 0xF0; a < 0x100; ++a)
    for (int b : edges)
      for (int c : edges)
        for (int d : edges) {
          s.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
          ASSERT_EQ(Differs(s), "");
          ++checked;
        }
  EXPECT_GT(checked, 500000);
}

TEST(Utf8, IteratesAppendsAndValidatesWholeTexts) {
  const std::string mixed = "a가\xF0\x9F\x92\x96\xFF\xC3\xA9\xED\xA0\x80z\xE2\x82";
  std::string codes;
  for (auto [at, cp] : utf8::CodePoints(mixed)) codes += std::to_string(at) + ":" + std::to_string(cp.value) + " ";
  EXPECT_EQ(codes, "0:97 1:44032 4:128150 8:65533 9:233 11:65533 12:65533 13:65533 14:122 15:65533 16:65533 ");
  std::string out;
  for (char32_t cp : {U'a', U'가', U'\U0001F496', char32_t{0xD800}, char32_t{0x110000}}) utf8::Append(out, cp);
  EXPECT_EQ(out, "a가\xF0\x9F\x92\x96\xEF\xBF\xBD\xEF\xBF\xBD");
  for (const char* valid : {"", "abc", "평상시 말투 (점심은 먹었어?)", "\xF4\x8F\xBF\xBF", "é\xE0\xA0\x80"})
    EXPECT_TRUE(utf8::IsValid(valid)) << valid;
  for (const char* invalid : {"\x80", "가\xEA", "가\xEA\xB0", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                              "\xC0\xAF", "ab\xFF", "\xEA\xB0\x41"})
    EXPECT_FALSE(utf8::IsValid(invalid)) << invalid;
  // The text helpers read with it: one replacement per invalid byte, a count per unit.
  EXPECT_EQ(text::Sanitize("a\xE0\x80\x80가"), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD가");
  EXPECT_EQ(text::CodePoints("a\xE0\x80\x80가"), 5u);
  EXPECT_EQ(text::ToNFC("e\xCC\x81 \xFF"), "\xC3\xA9 \xEF\xBF\xBD");
}

}  // namespace
}  // namespace lumi
