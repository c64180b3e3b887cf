// The statement banks of the ideal-type test, as packaged content.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

// LUMICEL_SOURCE_DIR has to expand to a string literal, since it is joined to the rest of the path
// at compile time.
const char* const kPath = LUMICEL_SOURCE_DIR "/content/text/statements.json";

// Characters as a reader counts them: one per code point (every Hangul syllable, space and mark).
std::size_t CountCodePoints(const std::string& s) {
  std::size_t n = 0;
  // In UTF-8 every byte of a character after its first is 10xxxxxx, so only first bytes are
  // counted: "남자" is 6 bytes and gives 2.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool EndsWithPerson(const std::string& s, const std::string& person) {
  if (s.ends_with(person)) return true;
  // ... or the word and then a short aside in parentheses: "… 남자 (귀여움 주의)"
  if (!s.ends_with(")")) return false;
  const std::size_t open = s.rfind('(');
  // Something must stand before the aside, and its closing mark must be the first ')' of the text,
  // so a text with two asides fails.
  if (open == std::string::npos || open == 0 || s.find(')') != s.size() - 1) return false;
  std::string before = s.substr(0, open);
  if (before.ends_with(" ")) before.pop_back();
  // The limit counts both parentheses: "(귀여움 주의)" is 8. Only one space was dropped before it, so
  // two spaces there fail.
  return before.ends_with(person) && CountCodePoints(s.substr(open)) <= 16;
}

// The ordered type keeps the keys as the file has them; plain json would sort them by name and the
// order check would mean nothing.
nlohmann::ordered_json LoadBanks() {
  std::ifstream in(kPath);
  EXPECT_TRUE(in) << kPath;
  // With exceptions off, a missing or malformed file gives a discarded value, which the
  // is_object() assertion at the start of each test catches.
  return nlohmann::ordered_json::parse(in, nullptr, /*allow_exceptions=*/false);
}

TEST(StatementBanks, HaveTheSixBanksInOrderWithTheirSizes) {
  const auto banks = LoadBanks();
  ASSERT_TRUE(banks.is_object());
  const std::vector<std::pair<std::string, std::size_t>> expected = {
      {"CuteBoyQuest", 30},  {"SharpBoyQuest", 30},  {"ToughBoyQuest", 30},
      {"CuteGirlQuest", 28}, {"SharpGirlQuest", 28}, {"SexyGirlQuest", 28},
  };
  // Fatal, because the loop indexes `expected` by the position in the file.
  ASSERT_EQ(banks.size(), expected.size());
  std::size_t i = 0;
  for (const auto& [name, bank] : banks.items()) {
    EXPECT_EQ(name, expected[i].first);
    ASSERT_TRUE(bank.is_array()) << name;
    EXPECT_EQ(bank.size(), expected[i].second) << name;
    for (const auto& entry : bank) EXPECT_TRUE(entry.is_string()) << name;
    ++i;
  }
}

TEST(StatementBanks, EveryStatementHasTheFormOfItsBank) {
  const auto banks = LoadBanks();
  ASSERT_TRUE(banks.is_object());
  // One set for all banks, so a statement repeated in another bank is caught too.
  std::set<std::string> seen;
  for (const auto& [name, bank] : banks.items()) {
    const std::string person = name.find("Boy") != std::string::npos ? "남자" : "여자";
    for (const auto& entry : bank) {
      // get<std::string>() would throw on another type; such an entry leaves the total below
      // short.
      if (!entry.is_string()) continue;
      const std::string text = entry.get<std::string>();
      const std::size_t length = CountCodePoints(text);
      EXPECT_GE(length, 21u) << name << ": " << text;
      EXPECT_LE(length, 51u) << name << ": " << text;
      EXPECT_TRUE(EndsWithPerson(text, person)) << name << ": " << text;
      EXPECT_EQ(text.find_first_of("\n\t"), std::string::npos) << name << ": " << text;
      EXPECT_FALSE(text.starts_with(" ") || text.ends_with(" ")) << name << ": " << text;
      EXPECT_TRUE(seen.insert(text).second) << "repeated: " << text;
    }
  }
  // 3 × 30 for the men and 3 × 28 for the women.
  EXPECT_EQ(seen.size(), 174u);
}

TEST(StatementBanks, HoldTheGivenExamples) {
  const auto banks = LoadBanks();
  ASSERT_TRUE(banks.is_object());
  const std::vector<std::pair<std::string, std::string>> examples = {
      {"CuteBoyQuest", "평상시 말투에서도 귀여움이 느껴지는 남자"},
      {"CuteBoyQuest", "같이 거리를 걸을 때 내 손을 꼭 잡고 걷는 남자"},
      {"SharpBoyQuest", "왠지 외국어를 잘 구사할 것 같은 남자"},
      {"SharpBoyQuest", "말투에서도 다정하고 예의가 느껴지는 남자"},
      {"ToughBoyQuest", "언제든 나를 지켜줄 수 있을 것 같은 든든한 남자"},
      {"ToughBoyQuest", "나의 건강을 위해 함께 운동을 하자고 하는 남자"},
      {"CuteGirlQuest", "말투에서도 애교가 묻어날 것 같은 여자"},
      {"CuteGirlQuest", "내가 좋아하는 스타일 대로 옷을 즐겨 입는 여자"},
      {"SharpGirlQuest", "엄마 미소를 지으며 나를 바라봐 주는 여자"},
      {"SharpGirlQuest", "늘 부드럽고 상냥한 모습으로 나를 대해주는 여자"},
      {"SexyGirlQuest", "변화를 무서워하지 않고 변화를 즐기는 여자"},
      {"SexyGirlQuest", "치마보다는 청바지가 더 잘 어울릴 것 같은 여자"},
  };
  for (const auto& [bank, text] : examples) {
    // Looked up first because operator[] on a const object requires the key to exist.
    ASSERT_TRUE(banks.contains(bank)) << bank;
    const auto& entries = banks[bank];
    EXPECT_NE(std::find(entries.begin(), entries.end(), text), entries.end()) << bank << ": " << text;
  }
}

}  // namespace
