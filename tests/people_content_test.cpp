// The people of the game: the two candidate lists, the six types they belong
// to, and the portraits drawn for them at build time.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These strings are keys under people in the JSON, and the portrait folders are looked up by those
// same keys, so a type has to be renamed in all these places together.
const std::array<const char*, 3> kManTypes{"남_귀여움", "남_다정함", "남_씩씩함"};
const std::array<const char*, 3> kWomanTypes{"여_귀여움", "여_청순함", "여_섹시함"};

nlohmann::json loadPeople() {
  std::ifstream in(fs::path(LUMICEL_SOURCE_DIR) / "content" / "text" / "people.json");
  // Does not stop the function: without the file, parse throws next and the test fails with that
  // exception too.
  EXPECT_TRUE(in) << "content/text/people.json is missing";
  return nlohmann::json::parse(in);
}

// Code points of a UTF-8 string; an empty result for malformed text.
std::vector<char32_t> codePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the length; a continuation byte or an invalid lead byte
    // gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size()) return {};
    // The mask keeps the payload bits of the first byte, and each further byte adds six. For 가,
    // bytes EA B0 80, the value goes from A to 2B0 to AC00.
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc >> 6) != 0x2) return {};
      cp = (cp << 6) | (cc & 0x3F);
    }
    out.push_back(cp);
    i += len;
  }
  return out;
}

// An empty list is refused, so a malformed name, which codePoints turns into an empty list, fails
// here as in isLatin. Only precomposed syllables match, so one code point is one syllable.
bool isHangul(const std::vector<char32_t>& cps) {
  return !cps.empty() && std::all_of(cps.begin(), cps.end(), [](char32_t c) { return c >= 0xAC00 && c <= 0xD7A3; });
}

bool isLatin(const std::vector<char32_t>& cps) {
  return !cps.empty() && std::all_of(cps.begin(), cps.end(),
                                     [](char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// In each row entries equals distinct plus repeated, as in 137 = 136 + 1 and 100 = 95 + 5, so the
// three numbers change together.
struct ListCase {
  const char* list;
  std::size_t entries, distinct, repeated;  // repeated: names listed exactly twice
  std::size_t latin;                        // distinct names in Latin letters
  std::size_t minLen, maxLen;               // Hangul syllables
  const std::array<const char*, 3>* types;
  const std::array<const char*, 3>* otherTypes;
};

const std::array<ListCase, 2> kLists{{
    {"ManNameText", 137, 136, 1, 3, 1, 4, &kManTypes, &kWomanTypes},
    {"WomanNameText", 100, 95, 5, 0, 2, 5, &kWomanTypes, &kManTypes},
}};

std::vector<std::string> strings(const nlohmann::json& j) {
  std::vector<std::string> v;
  for (const auto& e : j) v.push_back(e.get<std::string>());
  return v;
}

TEST(PeopleContent, CandidateListsHaveTheirShape) {
  const auto doc = loadPeople();
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.list);
    // Has to come before the lookups below: doc is const, and [] on a const object requires the
    // key to exist.
    ASSERT_TRUE(doc.contains(c.list) && doc[c.list].is_array());
    const auto names = strings(doc[c.list]);
    EXPECT_EQ(names.size(), c.entries);

    std::map<std::string, int> count;
    for (const auto& n : names) ++count[n];
    EXPECT_EQ(count.size(), c.distinct);
    std::size_t twice = 0;
    for (const auto& [n, k] : count) {
      // A name listed three times fails here and is not counted in twice.
      EXPECT_LE(k, 2) << n;
      if (k == 2) ++twice;
    }
    EXPECT_EQ(twice, c.repeated);

    std::size_t latin = 0;
    for (const auto& [n, k] : count) {
      const auto cps = codePoints(n);
      // Latin names are counted but skip the length limits, which are meant in syllables.
      if (isLatin(cps)) {
        ++latin;
        continue;
      }
      EXPECT_TRUE(isHangul(cps)) << n << " is neither Hangul nor Latin letters";
      EXPECT_GE(cps.size(), c.minLen) << n;
      EXPECT_LE(cps.size(), c.maxLen) << n;
    }
    EXPECT_EQ(latin, c.latin);

    // the order is part of the text, and it is not alphabetical
    EXPECT_FALSE(std::is_sorted(names.begin(), names.end()));
  }
}

TEST(PeopleContent, EveryoneBelongsToExactlyOneTypeOfTheirSex) {
  const auto doc = loadPeople();
  ASSERT_TRUE(doc.contains("people") && doc["people"].is_object());
  const auto& people = doc["people"];
  EXPECT_EQ(people.size(), 6u);

  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.list);
    const auto listed = strings(doc[c.list]);
    // The set drops repeats, so a name listed twice is checked once.
    const std::set<std::string> inList(listed.begin(), listed.end());

    std::map<std::string, std::vector<std::string>> typesOf;
    for (const char* t : *c.types) {
      ASSERT_TRUE(people.contains(t) && people[t].is_array()) << t;
      const auto members = strings(people[t]);
      // the result screen draws one of them at random: no type may be empty
      EXPECT_FALSE(members.empty()) << t;
      for (const auto& n : members) {
        // A name repeated inside one type is pushed twice, so it also fails the check for exactly
        // one type.
        typesOf[n].push_back(t);
        EXPECT_TRUE(inList.count(n)) << n << " (" << t << ") is not in " << c.list;
      }
    }
    for (const auto& n : inList) {
      const auto it = typesOf.find(n);
      const std::size_t types = it == typesOf.end() ? 0 : it->second.size();
      EXPECT_EQ(types, 1u) << n << " belongs to " << types << " types";
    }
    // typesOf holds just the names found under this list's own types, so a hit means the same name
    // under both sexes.
    for (const char* t : *c.otherTypes)
      for (const auto& n : strings(people[t])) EXPECT_FALSE(typesOf.count(n)) << n << " is listed for both sexes";
  }
}

// Only what the run-time rasteriser draws may appear in a portrait.
void expectDrawableSvg(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  // rfind at position 0 tests for a prefix. The opening tag is compared character by character, so
  // even a different order of attributes fails.
  EXPECT_EQ(
      text.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"480\" height=\"600\" viewBox=\"0 0 480 600\">", 0),
      0u)
      << file;
  static const std::set<std::string> allowed{"svg", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon"};
  std::set<std::string> foreign;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == '/') continue;
    // The characters ! and ? count as part of the name, so a comment gives ! and an XML
    // declaration gives ?xml; neither is in the allowed set, and both are reported.
    std::size_t end = at + 1;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == ':' ||
                                 text[end] == '!' || text[end] == '?'))
      ++end;
    const std::string name = text.substr(at + 1, end - at - 1);
    if (!allowed.count(name)) foreign.insert(name);
  }
  for (const auto& name : foreign) ADD_FAILURE() << file << ": <" << name << ">";
  // Searched in the whole text, not just inside tags; href also catches xlink:href.
  for (const char* banned : {"url(", "style=", "class=", "href"})
    EXPECT_EQ(text.find(banned), std::string::npos) << file << ": " << banned;
}

TEST(PeopleContent, EveryPersonHasAGeneratedPortrait) {
  const fs::path images = fs::path(LUMICEL_GEN_DIR) / "images";
  // Without the generated folder the test is skipped rather than failed.
  if (!fs::is_directory(images)) GTEST_SKIP() << "portraits not generated in " << images;
  const auto doc = loadPeople();
  std::size_t checked = 0;
  for (const auto& [type, members] : doc["people"].items()) {
    for (const auto& n : strings(members)) {
      const fs::path file = images / type / (n + ".svg");
      if (!fs::is_regular_file(file)) {
        ADD_FAILURE() << "no portrait for " << type << "/" << n;
        continue;
      }
      expectDrawableSvg(file);
      ++checked;
    }
  }
  // 136 and 95 are the distinct names of the two lists, and each name belongs to one type, so 231
  // files are expected. A missing file has not been counted.
  EXPECT_EQ(checked, 136u + 95u);
  const fs::path none = images / "ui" / "portrait_none.svg";
  // Lies outside the type folders, so the loop and its count leave it out.
  ASSERT_TRUE(fs::is_regular_file(none));
  expectDrawableSvg(none);
}

}  // namespace
