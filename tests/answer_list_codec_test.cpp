/*
 * Checks byte for byte how a list of strings is written as a .NET binary record stream in Base64,
 * how such text is read back, and how the command built on both behaves. Expected and broken
 * streams come from a small chained builder that does not call the list writer, so a mistake in
 * the writer cannot slip into the expectation. Writing tests compare whole buffers, zero tail
 * included; reading tests hand streams to the decoder and look at the list or the reason it gives.
 * Several offsets and totals follow from the record layout and the nine sample texts, so changing
 * either moves them.
 */
#include "codec/answer_list_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "codec/base64.h"
#include "commands/answers_cli.h"

namespace lumi {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds record streams field by field, for expected output and for hand-made input.
struct Stream {
  Bytes bytes;

  // Returns the stream itself, as do the other appending methods, so a chain of calls reads in the
  // order of the bytes it produces.
  Stream& Byte(std::uint8_t b) {
    bytes.push_back(b);
    return *this;
  }
  Stream& I32(std::int32_t v) {
    // Lowest byte first: 1024, or 0x400, becomes 00 04 00 00. The cast to unsigned comes before
    // the shift, so a negative value is cut into its two's complement bytes and -1 becomes FF FF
    // FF FF.
    for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k)));
    return *this;
  }
  Stream& Raw(std::initializer_list<std::uint8_t> raw) {
    bytes.insert(bytes.end(), raw);
    return *this;
  }
  Stream& Text(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // Minimal 7-bit length prefix, then the bytes.
  Stream& Str(std::string_view s) {
    // The prefix counts UTF-8 bytes, not characters: a Hangul syllable adds three.
    std::size_t n = s.size();
    // Seven bits go into each byte, lowest group first, and a set high bit says that another byte
    // follows. For 200 the first byte is 0xC8 and 200 >> 7 leaves 1, so the prefix is C8 01. A
    // length of 127 skips the loop and takes one byte.
    for (; n >= 0x80; n >>= 7) Byte(static_cast<std::uint8_t>(n | 0x80));
    Byte(static_cast<std::uint8_t>(n));
    return Text(s);
  }

  // The root must name the id of the list's record, which ListRecord fixes at 1; Header(5)
  // therefore makes a stream the reader has to refuse. The -1 is the header id.
  Stream& Header(std::int32_t root = 1, std::int32_t major = 1, std::int32_t minor = 0) {
    return Byte(0x00).I32(root).I32(-1).I32(major).I32(minor);
  }
  // Size and version are separate because a valid stream may have a version that differs from its
  // size. For a valid stream items_ref must equal the id given to Array; both default to 2.
  Stream& ListRecord(std::int32_t size, std::int32_t version, std::int32_t items_ref = 2,
                     std::string_view type_name = kListTypeName) {
    Byte(0x04).I32(1).Str(type_name).I32(3).Str("_items").Str("_size").Str("_version");
    // Three bytes give the kinds of the members, 0x06 for a string array and 0x00 twice for
    // primitives, then one 0x08 for each primitive says Int32. The values follow in the same
    // order, with _items as a reference to an array record that comes later in the stream.
    return Raw({0x06, 0x00, 0x00, 0x08, 0x08}).Byte(0x09).I32(items_ref).I32(size).I32(version);
  }
  // The length is the list's capacity, which may exceed its size. The records that follow have to
  // fill exactly that many slots, with strings, references or runs of nulls.
  Stream& Array(std::int32_t length, std::int32_t id = 2) { return Byte(0x11).I32(id).I32(length); }
  Stream& String(std::int32_t id, std::string_view s) { return Byte(0x06).I32(id).Str(s); }
  Stream& Ref(std::int32_t id) { return Byte(0x09).I32(id); }
  Stream& End() { return Byte(0x0B); }

  // Adds no zero tail, unlike the writer's buffer, so the text stops right after the last appended
  // byte. The truncated and incomplete cases depend on this.
  std::string Base64() const { return base64::Encode(bytes); }

  // The name is 127 bytes long, so its prefix is the single byte 0x7F. The 177 bytes counted for
  // the class record rest on that.
  static constexpr std::string_view kListTypeName =
      "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
      "PublicKeyToken=b77a5c561934e089]]";
};

// Header (17 bytes) plus the list's class record (177 bytes): where the array record starts.
constexpr std::size_t kArrayOffset = 194;

// Gives the whole decoded buffer, zero tail included. A function that returns a value cannot use
// ASSERT, so a failed decode is recorded by EXPECT and the caller goes on with an empty buffer.
Bytes StoredBytes(const std::vector<std::string>& list) {
  const auto bytes = base64::Decode(answers::Encode(list));
  EXPECT_TRUE(bytes.has_value());
  return bytes.value_or(Bytes{});
}

// The byte lengths of these texts are built into other tests: their records take 878 bytes, which
// gives a 1024-byte buffer and 1368 letters. Editing a text means working out those numbers again.
std::vector<std::string> NineAnswers() {
  return {
      "평상시 말투에서도 귀여움이 느껴지는 남자",
      "왠지 외국어를 잘 구사할 것 같은 남자",
      "언제든 나를 지켜줄 수 있을 것 같은 든든한 남자",
      "같이 거리를 걸을때 내 손을 꼭 잡고 걷는 남자",
      "말투에서도 다정하고 예의가 느껴지는 남자",
      "나의 건강을 위해 함께 운동을 하자고 하는 남자",
      "친구들 앞에서도 나를 자랑하느라 바쁜 남자 (팔불출 인정)",
      "바쁜 와중에도 틈틈이 안부 문자를 보내는 남자 (점심은 먹었어?)",
      "내가 무서워하는 벌레도 눈 하나 깜짝 않고 잡아주는 남자 (오늘의 영웅)",
  };
}

// ------------------------------------------------------------------ Base64

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  // The plain texts cover all three group endings: a last group of one byte takes two padding
  // signs, one of two bytes takes one, a full group none. The last case splits into the six-bit
  // values 62, 63, 62, 63 and so needs both signs of the alphabet, + and /.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [plain, encoded] : cases) {
    const Bytes bytes(plain.begin(), plain.end());
    EXPECT_EQ(base64::Encode(bytes), encoded);
    EXPECT_EQ(base64::EncodeShort(bytes), encoded);
    EXPECT_EQ(base64::Decode(encoded), bytes) << encoded;
  }
  // The encoder by letters writes what the one by pairs writes, every byte value at every place.
  Bytes all;
  // As 7 is odd, 256 steps in a row pass through all 256 byte values, and i / 256 starts the next
  // round one higher: i = 0 gives 0, i = 256 gives 1793, kept as 1. The 770 bytes end in an
  // incomplete group of two.
  for (int i = 0; i < 3 * 256 + 2; ++i) all.push_back(static_cast<std::uint8_t>(i * 7 + i / 256));
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{500}, all.size()})
    EXPECT_EQ(base64::EncodeShort(std::span(all).first(n)), base64::Encode(std::span(all).first(n))) << n;
}

// Covers wrong lengths, white space, the URL alphabet's minus sign and padding in the wrong place.
// In "Zh==" and "Zm9=" the last letter sets bits that belong to no byte; accepting them would let
// two texts stand for the same bytes.
TEST(Base64, RejectsMalformedText) {
  for (const char* text :
       {"Zg=", "Zm9", "Zm9v\n", "Zm 9", "Zm9-", "Z===", "====", "Zg=a", "=Zg=", "Zh==", "Zm9=", "Zm8=Zm8="}) {
    // Declared inside the loop, so a reason left by an earlier text cannot satisfy the check for
    // this one.
    std::string why;
    EXPECT_FALSE(base64::Decode(text, &why).has_value()) << text;
    EXPECT_FALSE(why.empty()) << text;
  }
}

// ------------------------------------------------------------------ writing

TEST(AnswerListEncode, NineAnswersGiveTheExactRecordsInA1024ByteBuffer) {
  const std::vector<std::string> answers = NineAnswers();

  Stream expected;
  expected.Header().ListRecord(9, 9).Array(16);
  // Ids start at 3 because the list has 1 and its array has 2.
  for (int i = 0; i < 9; ++i) expected.String(3 + i, answers[i]);
  // Nine entries in an array of 16 leave 7 empty slots, written as one run.
  expected.Raw({0x0D, 0x07}).End();
  ASSERT_EQ(expected.bytes.size(), 878u);
  // The size is checked before this line pads the expectation, since afterwards the length of the
  // records can no longer be seen.
  expected.bytes.resize(1024, 0);

  const std::string text = answers::Encode(answers);
  // 1024 bytes are 341 groups of three and one byte more, so 342 groups of four letters, the last
  // ending in two padding signs.
  EXPECT_EQ(text.size(), 1368u);
  EXPECT_EQ(base64::Decode(text), expected.bytes);
  EXPECT_TRUE(text.ends_with("AAAAAA=="));
  // A second call must give the same text; nothing in the output may depend on time or on earlier
  // calls.
  EXPECT_EQ(answers::Encode(answers), text);
  EXPECT_EQ(answers::Decode(text), answers);
}

TEST(AnswerListEncode, MatchesAReferenceTextByteForByte) {
  // Written independently of this code: two entries, capacity 4, a null run of 2, 230 bytes of records.
  const std::string expected =
      "AAEAAAD/////AQAAAAAAAAAEAQAAAH9TeXN0ZW0uQ29sbGVjdGlvbnMuR2VuZXJpYy5MaXN0YDFbW1N5c3RlbS5TdHJpbmcsIG1zY29y"
      "bGliLCBWZXJzaW9uPTQuMC4wLjAsIEN1bHR1cmU9bmV1dHJhbCwgUHVibGljS2V5VG9rZW49Yjc3YTVjNTYxOTM0ZTA4OV1dAwAAAAZf"
      "aXRlbXMFX3NpemUIX3ZlcnNpb24GAAAICAkCAAAAAgAAAAIAAAARAgAAAAQAAAAGAwAAAAnsgqzrnpHtlbQGBAAAAANhIGINAgs" +
      std::string(35, 'A') + "==";
  EXPECT_EQ(answers::Encode({"사랑해", "a b"}), expected);
}

// The capacity is 0 for an empty list, otherwise 4 doubled until the entries fit, so 5 entries
// give 8 and 513 give 1024. The unused slots become a single record whose form depends on their
// number.
TEST(AnswerListEncode, CapacityAndNullRunFollowTheNumberOfEntries) {
  struct Case {
    std::size_t entries;
    std::int32_t capacity;
    Bytes null_run;
  };
  // One null is the bare byte 0x0A, a count that fits a byte follows 0x0D, and a larger one
  // follows 0x0E as four bytes. 300 entries leave 512 - 300 = 212, or 0xD4; 513 leave 511, or FF
  // 01 00 00. A full array has no null record at all.
  const Case cases[] = {
      {0, 0, {}},           {1, 4, {0x0D, 0x03}},     {4, 4, {}},
      {5, 8, {0x0D, 0x03}}, {9, 16, {0x0D, 0x07}},    {255, 256, {0x0A}},
      {256, 256, {}},       {300, 512, {0x0D, 0xD4}}, {513, 1024, {0x0E, 0xFF, 0x01, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    std::vector<std::string> list;
    for (std::size_t i = 0; i < c.entries; ++i) list.push_back("항목 " + std::to_string(i));

    Stream expected;
    expected.Header().ListRecord(static_cast<std::int32_t>(c.entries), static_cast<std::int32_t>(c.entries));
    expected.Array(c.capacity);
    for (std::size_t i = 0; i < c.entries; ++i) expected.String(static_cast<std::int32_t>(3 + i), list[i]);
    expected.bytes.insert(expected.bytes.end(), c.null_run.begin(), c.null_run.end());
    expected.End();

    const Bytes stored = StoredBytes(list);
    // The buffer starts at 256 bytes and doubles until the records fit, so its size is a power of
    // two even for an empty list.
    std::size_t buffer = 256;
    while (buffer < expected.bytes.size()) buffer *= 2;
    // Has to stop the test on a mismatch: the comparisons below take iterators into the stored
    // bytes at the expected length and would run past the end of a shorter buffer.
    ASSERT_EQ(stored.size(), buffer);
    EXPECT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), stored.begin()));
    EXPECT_TRUE(std::all_of(stored.begin() + static_cast<std::ptrdiff_t>(expected.bytes.size()), stored.end(),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(answers::Decode(answers::Encode(list)), list);
  }
}

TEST(AnswerListEncode, StringsRoundTripWithTheirLengthPrefixes) {
  struct Case {
    std::string text;
    Bytes prefix;
  };
  // The lengths sit on both sides of each step of the prefix: 127 is the last to fit one byte and
  // 16383 the last to fit two. The second case counts 62 bytes, 0x3E, which is more than its
  // number of characters.
  const Case cases[] = {
      {"", {0x00}},
      {"(귀여움 주의) ~!!! ^^ ♥ ㅠㅠ ㅋ \"따옴표\" \\ / 100%", {0x3E}},
      {std::string(127, 'a'), {0x7F}},
      {std::string(128, 'b'), {0x80, 0x01}},
      {std::string(16383, 'c'), {0xFF, 0x7F}},
      {std::string(16384, 'd'), {0x80, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    const Bytes stored = StoredBytes({c.text});
    // The entry's string record follows the 9-byte array record: type, id 3, then the prefix.
    const std::size_t at = kArrayOffset + 9 + 5;
    ASSERT_GT(stored.size(), at + c.prefix.size());
    EXPECT_EQ(Bytes(stored.begin() + at, stored.begin() + static_cast<std::ptrdiff_t>(at + c.prefix.size())), c.prefix);
    EXPECT_EQ(stored.size() % 256, 0u);
    EXPECT_EQ(answers::Decode(answers::Encode({c.text})), std::vector<std::string>{c.text});
  }
  // The records take 194 + 9 + 5 + 3 + 16384 bytes, then two for the null run and one for the end,
  // 16598 in all. That is just over 16384, so the buffer doubles once more.
  EXPECT_EQ(StoredBytes({std::string(16384, 'd')}).size(), 32768u);
}

// ------------------------------------------------------------------ reading

TEST(AnswerListDecode, IgnoresTheTailAfterTheEndOfTheMessage) {
  const std::vector<std::string> answers = NineAnswers();
  Bytes bytes = StoredBytes(answers);
  bytes.resize(878);  // the records alone
  EXPECT_EQ(answers::Decode(base64::Encode(bytes)), answers);
  bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x06});
  EXPECT_EQ(answers::Decode(base64::Encode(bytes)), answers);
}

TEST(AnswerListDecode, AcceptsEveryValidFormOfTheRecords) {
  struct Case {
    const char* name;
    Stream stream;
    std::vector<std::string> list;
  };
  const std::string long_text(200, 'x');
  // In each stream the elements fill the array exactly, as in 1 + 1 + 2 + 296 = 300 for the three
  // kinds of null runs. The huge capacity shows that the reader must not reserve memory by the
  // declared length. Prefixes may be padded with empty groups: 83 00 still means 3, and 82 80 80
  // 80 00 means 2.
  const Case cases[] = {
      {"member references repeat earlier strings",
       Stream().Header().ListRecord(4, 7).Array(4).String(3, "하나").Ref(3).String(4, "둘").Ref(4).End(),
       {"하나", "하나", "둘", "둘"}},
      {"a reference may name any earlier string, ids need not be in order",
       Stream().Header().ListRecord(3, 3).Array(3).String(40, "가").String(7, "나").Ref(40).End(),
       {"가", "나", "가"}},
      {"capacity that is no power of two, without nulls",
       Stream().Header().ListRecord(3, 3).Array(3).String(3, "a").String(4, "b").String(5, "c").End(),
       {"a", "b", "c"}},
      {"all three kinds of null runs",
       Stream()
           .Header()
           .ListRecord(1, 1)
           .Array(300)
           .String(3, "a")
           .Byte(0x0A)
           .Raw({0x0D, 0x02})
           .Byte(0x0E)
           .I32(296)
           .End(),
       {"a"}},
      {"a huge capacity left empty",
       Stream().Header().ListRecord(1, 1).Array(0x7FFFFFFF).String(3, "a").Byte(0x0E).I32(0x7FFFFFFE).End(),
       {"a"}},
      {"strings after _size are read but not part of the list",
       Stream().Header().ListRecord(1, 5).Array(4).String(3, "a").String(4, "stale").Raw({0x0D, 0x02}).End(),
       {"a"}},
      {"empty list with an empty array", Stream().Header().ListRecord(0, 0).Array(0).End(), {}},
      {"empty list with a null run", Stream().Header().ListRecord(0, 3).Array(4).Raw({0x0D, 0x04}).End(), {}},
      {"length prefixes longer than needed",
       Stream()
           .Header()
           .ListRecord(2, 2)
           .Array(2)
           .Byte(0x06)
           .I32(3)
           .Raw({0x83, 0x00})
           .Text("abc")
           .Byte(0x06)
           .I32(4)
           .Raw({0x82, 0x80, 0x80, 0x80, 0x00})
           .Text("de")
           .End(),
       {"abc", "de"}},
      {"a two-byte prefix", Stream().Header().ListRecord(1, 1).Array(1).String(3, long_text).End(), {long_text}},
      {"another mscorlib version of the list type",
       Stream()
           .Header()
           .ListRecord(1, 1, 2, "System.Collections.Generic.List`1[[System.String, mscorlib, Version=2.0.0.0]]")
           .Array(1)
           .String(3, "a")
           .End(),
       {"a"}},
      {"other root and array ids", Stream().Header(1).ListRecord(1, 1, 9).Array(1, 9).String(3, "a").End(), {"a"}},
  };
  for (const Case& c : cases) {
    std::string why;
    // Compares an optional with a list, so for the empty cases a refusal still fails the test: no
    // value is not equal to an empty list.
    EXPECT_EQ(answers::Decode(c.stream.Base64(), &why), c.list) << c.name << ": " << why;
  }
}

TEST(AnswerListDecode, RejectsEveryKindOfBadInput) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // a part of the expected reason
  };
  auto b64 = [](const Stream& s) { return s.Base64(); };
  // Writes everything up to the first element with the version set to the size, so a case appends
  // just the part that is wrong. Size and length are not checked against each other, which lets a
  // case make them disagree.
  auto list_head = [](std::int32_t size, std::int32_t length) {
    return Stream().Header().ListRecord(size, size).Array(length);
  };
  // Many cases sit right at a limit. One string in an array of 8 leaves 7 slots, so a run of 8 is
  // refused. The prefix FF FF FF FF 07 is the largest Int32 and fails only because the data is
  // shorter, while a fifth byte of 08 would mean 2^31 and is out of range. Where a reason names an
  // entry, it counts from 1, so a null after one string is entry 2.
  const Case cases[] = {
      {"empty text", "", "empty"},
      {"not Base64", "AAEAAAD/////AQAAAAAAAAAEAQAAAH9T%XN0", "not Base64"},
      {"Base64 with a line break", "AAEA\nAAD/", "not Base64"},
      {"Base64 of too few bytes", "AAEAAA==", "ends inside the header"},
      {"another record first", b64(Stream().Byte(0x01).I32(1).I32(-1).I32(1).I32(0)), "record type"},
      {"another format version", b64(Stream().Header(1, 2, 0).ListRecord(0, 0).Array(0).End()), "version"},
      {"root is not the list", b64(Stream().Header(5).ListRecord(0, 0).Array(0).End()), "root"},
      {"no class record after the header", b64(Stream().Header().Byte(0x05)), "class record"},
      {"a list of another type",
       b64(Stream()
               .Header()
               .ListRecord(0, 0, 2, "System.Collections.Generic.List`1[[System.Int32, mscorlib]]")
               .Array(0)
               .End()),
       "not a list of strings"},
      {"another class", b64(Stream().Header().ListRecord(0, 0, 2, "System.Collections.Hashtable").Array(0).End()),
       "not a list of strings"},
      {"two members",
       b64(Stream().Header().Byte(0x04).I32(1).Str(Stream::kListTypeName).I32(2).Str("_items").Str("_size")),
       "members"},
      {"a wrong member name",
       b64(Stream()
               .Header()
               .Byte(0x04)
               .I32(1)
               .Str(Stream::kListTypeName)
               .I32(3)
               .Str("_items")
               .Str("_count")
               .Str("_version")),
       "_size"},
      {"_items is not a string array",
       b64(Stream()
               .Header()
               .Byte(0x04)
               .I32(1)
               .Str(Stream::kListTypeName)
               .I32(3)
               .Str("_items")
               .Str("_size")
               .Str("_version")
               .Raw({0x07, 0x00, 0x00, 0x08, 0x08})),
       "type of _items"},
      {"_size is not an Int32",
       b64(Stream()
               .Header()
               .Byte(0x04)
               .I32(1)
               .Str(Stream::kListTypeName)
               .I32(3)
               .Str("_items")
               .Str("_size")
               .Str("_version")
               .Raw({0x06, 0x00, 0x00, 0x0C, 0x08})),
       "primitive type of _size"},
      {"_items held inline instead of by reference",
       b64(Stream()
               .Header()
               .Byte(0x04)
               .I32(1)
               .Str(Stream::kListTypeName)
               .I32(3)
               .Str("_items")
               .Str("_size")
               .Str("_version")
               .Raw({0x06, 0x00, 0x00, 0x08, 0x08})
               .Array(0)),
       "value of _items"},
      {"_items refers to the list", b64(Stream().Header().ListRecord(0, 0, 1).Array(0, 1).End()), "itself"},
      {"negative _size", b64(Stream().Header().ListRecord(-1, 0).Array(0).End()), "negative"},
      {"_size larger than the array",
       b64(list_head(5, 4).String(3, "a").String(4, "b").String(5, "c").String(6, "d").End()), "larger than its array"},
      {"no array after the list", b64(Stream().Header().ListRecord(0, 0).Byte(0x10).I32(2).I32(0)), "string array"},
      {"array id differs from the reference", b64(Stream().Header().ListRecord(0, 0).Array(0, 3).End()),
       "refers to object"},
      {"negative array length", b64(list_head(0, -4).End()), "negative"},
      {"unknown element record", b64(list_head(1, 1).Byte(0x05).I32(3)), "unknown record type 0x05"},
      {"a class record among the elements", b64(list_head(1, 1).Byte(0x04)), "unknown record type"},
      {"reference to an unknown object", b64(list_head(2, 2).String(3, "a").Ref(9).End()), "refers to object 9"},
      {"forward reference", b64(list_head(2, 2).Ref(4).String(4, "a").End()), "refers to object 4"},
      {"reference to the array", b64(list_head(1, 1).Ref(2).End()), "refers to object 2"},
      {"a string id used twice", b64(list_head(2, 2).String(3, "a").String(3, "b").End()), "used twice"},
      {"a string with the array's id", b64(list_head(1, 1).String(2, "a").End()), "used twice"},
      {"a null inside the list", b64(list_head(2, 2).String(3, "a").Byte(0x0A).End()), "entry 2 of the list is null"},
      {"a null run inside the list", b64(list_head(2, 4).Raw({0x0D, 0x04}).End()), "entry 1 of the list is null"},
      {"an empty null run", b64(list_head(0, 4).Raw({0x0D, 0x00}).Raw({0x0D, 0x04}).End()), "run of 0 nulls"},
      {"a null run past the array", b64(list_head(1, 8).String(3, "a").Raw({0x0D, 0x08}).End()), "run of 8 nulls"},
      {"a long null run past the array", b64(list_head(0, 4).Byte(0x0E).I32(5).End()), "run of 5 nulls"},
      {"a negative null run", b64(list_head(0, 4).Byte(0x0E).I32(-1).End()), "run of -1 nulls"},
      {"more elements than the array holds", b64(list_head(1, 1).String(3, "a").String(4, "b").End()),
       "0x06, not 0x0B"},
      {"no end of message", b64(list_head(1, 1).String(3, "a")), "ends inside the record after the array"},
      {"another record instead of the end", b64(list_head(0, 0).Byte(0x0C)), "0x0C, not 0x0B"},
      {"elements missing", b64(list_head(2, 3).String(3, "a").String(4, "b")), "ends inside the array's elements"},
      {"an absurd string length",
       b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x07}).Text("abc")), "runs past the end"},
      {"a string longer than the data", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x0A}).Text("abc")),
       "runs past the end"},
      {"a length prefix out of range", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x80, 0x80, 0x80, 0x80, 0x08})),
       "out of range"},
      {"a six-byte length prefix", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x80, 0x80, 0x80, 0x80, 0x80, 0x00})),
       "out of range"},
      {"a broken type name length", b64(Stream().Header().Byte(0x04).I32(1).Raw({0xFF})), "list's type name"},
      {"invalid UTF-8", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x02, 0xC3, 0x28}).End()),
       "entry 1 is not valid UTF-8"},
      {"overlong UTF-8", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x02, 0xC0, 0xAF}).End()), "UTF-8"},
      {"an encoded surrogate", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x03, 0xED, 0xA0, 0x80}).End()), "UTF-8"},
      {"cut UTF-8", b64(list_head(1, 1).Byte(0x06).I32(3).Raw({0x02, 0xEA, 0xB0}).End()), "UTF-8"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(answers::Decode(c.text, &why).has_value()) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    // The command prints its errors as a single line, so a reason must not contain a line break.
    EXPECT_EQ(why.find('\n'), std::string::npos) << c.name;
  }
}

TEST(AnswerListDecode, RejectsEveryTruncationOfTheRecords) {
  Bytes bytes = StoredBytes(NineAnswers());
  bytes.resize(878);
  // The last length tried, 877, lacks only the end record, so even a stream with all its elements
  // present must be refused without it.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::string why;
    EXPECT_FALSE(answers::Decode(base64::Encode(std::span(bytes).first(length)), &why).has_value()) << length;
    EXPECT_FALSE(why.empty()) << length;
  }
}

// A text that begins as the writer begins every list takes a shorter way through the reader. The
// same records behind another header id (which the reader ignores) take the full way: every
// truncation and many single-byte changes after that start must give the same list or the same reason.
TEST(AnswerListDecode, TheWritersOwnStartReadsAsAnyOtherStart) {
  // The array starts at 194 and the two Int32 values before it take 8 bytes, which gives 186. That
  // is 62 full groups of three, so the fixed start fills exactly 248 letters and shares none with
  // the data after it.
  constexpr std::size_t kFixedStart = 186;  // the records up to the list's _size
  const Bytes canonical = StoredBytes(NineAnswers());
  Bytes other = canonical;
  other[5] = 7;  // HeaderId -1 becomes -249, which the reader ignores
  // Guards the comparison itself: if the first 248 letters were equal, both texts would take the
  // same way through the reader and the checks below would prove nothing.
  ASSERT_NE(base64::Encode(canonical).substr(0, 248), base64::Encode(other).substr(0, 248));
  // Compares the reasons as well as the lists, so the two ways must also agree on which fault they
  // meet first and how they word it.
  auto same = [&](const Bytes& a, const Bytes& b, const std::string& what) {
    std::string why_a, why_b;
    const auto list_a = answers::Decode(base64::Encode(a), &why_a);
    const auto list_b = answers::Decode(base64::Encode(b), &why_b);
    EXPECT_EQ(list_a, list_b) << what;
    EXPECT_EQ(why_a, why_b) << what;
  };
  same(canonical, other, "as written");
  // Steps of 7 shift the remainder by one, as 186, 193 and 200 leave 0, 1 and 2 when divided by 3,
  // so cuts with each kind of padding are tried. Cuts beyond 878 lose only zeros.
  for (std::size_t length = kFixedStart; length < 1024; length += 7)
    same(Bytes(canonical.begin(), canonical.begin() + length), Bytes(other.begin(), other.begin() + length),
         "cut at " + std::to_string(length));
  for (std::size_t at = kFixedStart; at < 900; ++at)
    for (std::uint8_t change : {0x01, 0x80, 0xFF}) {
      // Both copies get the same change at the same place, so the header id stays their one
      // difference. The masks flip the lowest bit, the highest bit and the whole byte; positions
      // from 878 on lie in the ignored tail.
      Bytes a = canonical, b = other;
      a[at] ^= change, b[at] ^= change;
      same(a, b, "byte " + std::to_string(at) + " ^ " + std::to_string(change));
    }
  std::string text = answers::Encode(NineAnswers());
  // The bad letter lies after the 248 fixed ones, yet the reason must give its offset from the
  // start of the whole text.
  text[400] = '*';
  std::string why;
  EXPECT_FALSE(answers::Decode(text, &why));
  EXPECT_EQ(why, "not Base64: character '*' at offset 400");
}

// A reference takes five bytes but repeats a whole string, so 69 of them turn about 1 MiB of input
// into a 70 MiB list. The reader has to limit the total size of the entries, not just the length
// of the text.
TEST(AnswerListDecode, RefusesAListThatReferencesMakeHuge) {
  const std::string mebibyte(1 << 20, 'x');
  Stream s;
  s.Header().ListRecord(70, 70).Array(70).String(3, mebibyte);
  for (int i = 1; i < 70; ++i) s.Ref(3);
  s.End();
  std::string why;
  EXPECT_FALSE(answers::Decode(s.Base64(), &why).has_value());
  EXPECT_NE(why.find("MiB"), std::string::npos) << why;
}

// ------------------------------------------------------------------ command line

struct CommandResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the command on in-memory streams and keeps normal output apart from errors, so a test can
// check that a failure writes nothing to the first.
CommandResult RunCommand(std::string_view verb, const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status = RunAnswersCommand(verb, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(AnswersCommand, EncodesLinesAndDecodesThemBack) {
  const std::vector<std::string> answers = NineAnswers();
  std::string lines;
  for (const std::string& a : answers) lines += a + "\r\n";  // CRLF as a Windows editor writes it

  // The input starts with a UTF-8 byte order mark. Neither the mark nor the carriage returns may
  // end up in the entries, as the output must match the plain list's encoding.
  const CommandResult encoded = RunCommand("encode", "\xEF\xBB\xBF" + lines);
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.out, answers::Encode(answers) + "\n");
  EXPECT_EQ(encoded.err, "");

  // The command accepts white space around the text, although base64::Decode refuses a line break.
  const CommandResult decoded = RunCommand("decode", "  \n" + encoded.out + "\n\t");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  std::string expected;
  for (const std::string& a : answers) expected += a + "\n";
  EXPECT_EQ(decoded.out, expected);

  // Empty input means a list without entries, not a list with one empty string. The next check
  // shows that a last line without a line break still counts as an entry.
  EXPECT_EQ(RunCommand("encode", "").out, answers::Encode({}) + "\n");
  EXPECT_EQ(RunCommand("encode", "마지막 줄에 줄바꿈이 없는 남자").out,
            answers::Encode({"마지막 줄에 줄바꿈이 없는 남자"}) + "\n");
}

TEST(AnswersCommand, FailsWithAOneLineMessage) {
  // The first 100 letters are well-formed Base64 for 75 bytes, so that case fails on the records,
  // which break off inside the list's type name.
  const std::pair<std::string_view, std::string> cases[] = {
      {"decode", "not an answer list"},          {"decode", ""},  {"decode", answers::Encode({"a"}).substr(0, 100)},
      {"encode", "좋은 줄\n\xC3\x28 깨진 줄\n"}, {"shuffle", ""},
  };
  for (const auto& [verb, input] : cases) {
    const CommandResult r = RunCommand(verb, input);
    EXPECT_NE(r.status, 0) << verb << " " << input;
    // In the encode case the first line is valid, so output must wait until the whole input has
    // been checked.
    EXPECT_EQ(r.out, "") << verb;
    // Needed before the next check: with an empty message both find and size() - 1 would give
    // npos, and the comparison would pass.
    ASSERT_FALSE(r.err.empty()) << verb;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  EXPECT_NE(RunCommand("encode", "좋은 줄\n\xC3\x28 깨진 줄\n").err.find("entry 2"), std::string::npos);
}

}  // namespace
}  // namespace lumi
