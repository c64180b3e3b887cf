// Awkward names typed into every name field of the real game: the result screen's save popup and
// date popup, and the saved-result viewer's date popup. Emoji, combining marks, right-to-left
// text, control characters, broken UTF-8 and 10,000 characters are kept as clean NFC text of at
// most ten code points cut between whole characters, saved, shown on the slot buttons and in the
// viewer, carried into the date, and drawn, and nothing breaks. A name that shows nothing counts
// as no name.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/text.h"
#include "app/unicode.h"
#include "date/DateManager.h"
#include "reliability.h"
#include "results_fixture.h"

namespace lumi {
namespace {

using testing::json;
using testing::TextOfRef;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The limit counts code points and cuts only where a character (a grapheme cluster) ends.
TEST(NameText, TheLimitCutsBetweenWholeCharacters) {
  const std::string family = "👩‍👩‍👧‍👦";           // seven code points
  const std::string kiss = "👩🏽‍❤️‍💋‍👨🏿";   // ten
  const std::string acute = "e\xcc\x81";                            // e and a combining mark
  const std::string jamo = "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8";  // 각 as three conjoining jamo
  struct Case {
    std::string text;
    std::size_t limit;
    std::string kept;
  } cases[] = {
      {"하늘", 10, "하늘"},
      {"가나다라마바사아자차카", 10, "가나다라마바사아자차"},
      {family + family, 10, family},
      {"가나다라마바사아자" + family, 10, "가나다라마바사아자"},
      {kiss, 10, kiss},
      {"a" + kiss, 10, "a"},
      {"👍🏽👍🏿❤️✨", 10, "👍🏽👍🏿❤️✨"},
      {"🇰🇷🇯🇵🇺🇸🇫🇷🇩🇪🇮🇹", 10, "🇰🇷🇯🇵🇺🇸🇫🇷🇩🇪"},
      {"🇰🇷🇯🇵🇺🇸🇫🇷🇩🇪🇮🇹", 9, "🇰🇷🇯🇵🇺🇸🇫🇷"},
      {acute + acute + acute + acute + acute + acute, 9, acute + acute + acute + acute},
      {jamo + jamo + jamo + jamo, 10, jamo + jamo + jamo},
      {"abc\xff"
       "def",
       4, "abc\xff"},
      {"\xff\xcc\x81"
       "a",
       2, "\xff\xcc\x81"},
      {"하늘", 0, ""},
  };
  // One letter with nine marks is one character of ten code points; with ten, it is longer than
  // the limit and is not cut into.
  std::string marks9 = "q", marks10;
  for (int i = 0; i < 9; ++i) marks9 += "\xcc\x81";
  marks10 = marks9 + "\xcc\x81";
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" / " + std::to_string(c.limit));
    EXPECT_EQ(text::Truncate(c.text, c.limit), c.kept);
    EXPECT_EQ(text::GraphemePrefix(c.text, c.limit), c.kept.size());
  }
  EXPECT_EQ(text::Truncate(marks9, 10), marks9);
  EXPECT_EQ(text::Truncate(marks10 + "a", 10), "");
  // What a field keeps: clean NFC first, then the cut.
  EXPECT_EQ(text::CleanInput("\x1b[2J" + family + family, 10), "[2J" + family);
  std::string eleven, ten_composed;
  for (int i = 0; i < 11; ++i) eleven += acute;
  for (int i = 0; i < 10; ++i) ten_composed += "\xc3\xa9";
  EXPECT_EQ(text::CleanInput(eleven, 10), ten_composed);
}

TEST(NameText, ANameOfSpacesAndInvisibleCharactersIsBlank) {
  struct Case {
    const char* text;
    bool blank;
  } cases[] = {
      {"", true},
      {"   ", true},
      {"\xe3\x80\x80\xe3\x80\x80", true},                         // ideographic spaces
      {"\xe2\x80\x8b", true},                                     // zero-width space
      {"\xe2\x80\x8c\xe2\x80\x8d\xe2\x81\xa0", true},             // zero-width non-joiner, joiner, word joiner
      {"\xef\xbb\xbf", true},                                     // byte-order mark
      {" \xe3\x80\x80\xe2\x80\x8b\xef\xbb\xbf\xc2\xa0\t", true},  // all of them, a no-break space, a tab
      {"\xe3\x85\xa4\xe3\x85\xa4", true},                         // Hangul fillers
      {"\xef\xb8\x8f", true},                                     // a variation selector alone
      {"\xe2\xa0\x80", true},                                     // braille blank
      {" 가 ", false},
      {"\xe2\x80\x8b가", false},
      {"a", false},
      {"😀", false},
      {"\xe2\x80\xae"
       "evil",
       false},
      {"\xff", false},  // broken UTF-8 is not nothing
      {" \xff", false},
  };
  for (const Case& c : cases) EXPECT_EQ(text::IsBlank(c.text), c.blank) << "\"" << c.text << "\"";
}

// A blank name in every name field counts as an empty one: "이름없음" for a save, "???" for a
// date from the result screen and from the viewer.
class BlankNames : public testing::ResultsTest {
 protected:
  void TearDown() override {
    DateManager::HandOver().LoadStart = false;
    ResultsTest::TearDown();
  }
};

TEST_F(BlankNames, CountAsEmptyInEveryNameField) {
  const char* names[] = {"   ",          "\xe3\x80\x80", "\xe2\x80\x8b\xe2\x80\x8c\xe2\x80\x8d",
                         "\xe2\x81\xa0", "\xef\xbb\xbf", " \xe3\x80\x80\xe2\x80\x8b\xef\xbb\xbf",
                         "\xe3\x85\xa4"};
  int n = 1;
  for (const char* name : names) {
    SCOPED_TRACE(std::string("\"") + name + "\"");
    DateManager::HandOver().myName.clear();
    OpenResult(22);
    Tap("Canvas/SaveButton");
    Tap("Canvas/SavePopupTop/SavePopup/Slot" + std::to_string(n));
    Type("Canvas/SavePopupTop/SaveStart/Input", name);
    Tap("Canvas/SavePopupTop/SaveStart/SaveNowButton");
    EXPECT_EQ(engine.prefs().GetString(slots::NameKey(n)), "이름없음");
    EXPECT_EQ(Text("Canvas/SavePopupTop/SavePopup/Slot" + std::to_string(n) + "/Text"), "이름없음");

    Tap("Canvas/DateButton");
    Type("Canvas/DateStartName/Card/Input", name);
    InFrame([&] { Result()->DateButtonStart(); }, [&] { EXPECT_EQ(Text("Canvas/DateStartName/Card/Input"), "???"); });
    EXPECT_EQ(DateManager::HandOver().myName, "???");

    Open("메인화면");
    Tap("Canvas/LoadButton");
    Tap("Canvas/LoadPopUp/Card/Slot" + std::to_string(n));
    Tap("Canvas/SlotPopUp/Card/DateButton");
    Type("Canvas/SlotPopUp/DateStartName/Card/Input", name);
    InFrame([&] { engine.FindComponent<LoadPoupScipt>()->DateButtonStart(); },
            [&] { EXPECT_EQ(Text("Canvas/SlotPopUp/DateStartName/Card/Input"), "???"); });
    EXPECT_EQ(LoadPoupScipt::MyName(), "???");
    DateManager::HandOver().LoadStart = false;
    ++n;
  }
}

// What some names must become.
const std::map<std::string, std::string>& Expected() {
  static const std::map<std::string, std::string> m = {
      {"e\xcc\x81"
       "e\xcc\x81"
       "e\xcc\x81",
       "\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8", "각"},
      {"\x01\x02\x1b[31m빨강\x1b[0m\x07", "[31m빨강[0m"},
      {std::string(10000, 'a'), std::string(10, 'a')},
      {Repeat("가", 10000), Repeat("가", 10)},
      // Ten code points at most, as the limit counts, and never half a family.
      {"👩‍👩‍👧‍👦👩‍👩‍👧‍👦", "👩‍👩‍👧‍👦"},
      {"🇰🇷🇯🇵🇺🇸🇫🇷🇩🇪🇮🇹", "🇰🇷🇯🇵🇺🇸🇫🇷🇩🇪"},  // five flags of two code points
      {"%s%n%x{myName}{yourName}", "%s%n%x{myN"},
  };
  return m;
}

// A name as a field holds it: clean, within the limit; and the expected form where there is one.
void ExpectHeld(const std::string& typed, const std::string& held, bool empty_is_no_name) {
  std::string why;
  EXPECT_TRUE(testing::CleanText(held, &why)) << why << ": \"" << held << "\"";
  EXPECT_LE(testing::CodePointCount(held), static_cast<std::size_t>(slots::kNameLimit)) << held;
  // Names that show nothing: a field keeps them as typed, a save stores no name.
  static const std::set<std::string> blank = {"", "   "};
  if (blank.count(typed)) {
    EXPECT_EQ(held, empty_is_no_name ? "이름없음" : typed);
    return;
  }
  auto it = Expected().find(typed);
  if (it != Expected().end()) {
    EXPECT_EQ(held, it->second);
  }
}

class ReliabilityNames : public ::testing::Test {
 protected:
  json Ok(const std::string& line) {
    json a = game.Send(line);
    EXPECT_TRUE(testing::IsOk(a)) << line.substr(0, 120) << " → " << a.dump();
    return a;
  }
  json Dump() {
    json d = game.Send("dump");
    EXPECT_TRUE(d.is_object()) << "the game stopped";
    return d;
  }
  void Shot(const std::string& name) {
    const auto file = shots.path() / (name + ".png");
    Ok("shot " + file.string());
    EXPECT_GT(testing::fs::exists(file) ? testing::fs::file_size(file) : 0u, 1000u) << name;
  }
  TempDir shots;
  testing::ProtocolClient game{{"--seed", "11", "--render"}};
};

TEST_F(ReliabilityNames, AwkwardNamesAreKeptCleanWithinTheLimitSavedShownAndCarriedIntoTheDate) {
  ASSERT_EQ(testing::PlayToResult(game), "");
  const auto& names = testing::AwkwardNames();
  std::map<int, std::string> saved;  // slot → the name it holds

  // Every name into the save popup's field, saved into the slots in turn, and into the date
  // popup's field.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& typed = names[i];
    SCOPED_TRACE("name " + std::to_string(i) + " (" + std::to_string(typed.size()) + " bytes)");
    const int n = 1 + static_cast<int>(i % slots::kCount);
    Ok("tap @ResultPrint.SaveButton");
    Ok("tap @ResultPrint.SaveButton" + std::to_string(n));
    Ok("type @ResultPrint.inputField " + typed);
    json d = Dump();
    ExpectHeld(typed, TextOfRef(d, "ResultPrint.inputField"), false);
    Ok("tap @ResultPrint.SaveNowButton");

    json entries = game.Send("prefs")["entries"];
    ASSERT_TRUE(entries.contains(slots::NameKey(n)));
    const std::string stored = entries[slots::NameKey(n)]["value"];
    ExpectHeld(typed, stored, true);
    saved[n] = stored;
    d = Dump();
    EXPECT_EQ(TextOfRef(d, "ResultPrint.SlotText[" + std::to_string(n - 1) + "]"), stored);

    Ok("tap @ResultPrint.DateButton");
    Ok("type @ResultPrint.NameinputField " + typed);
    ExpectHeld(typed, TextOfRef(Dump(), "ResultPrint.NameinputField"), false);
    Ok("tap @ResultPrint.DatecloseButton");
  }
  Ok("tap @ResultPrint.SaveButton");
  Shot("slot-list");
  Ok("tap @ResultPrint.CloseButton");

  // The slot buttons of the main menu and the viewer show every saved name as it was stored.
  Ok("tap @ButtonManager.MainMove");
  Ok("frames 2");
  ASSERT_EQ(Dump()["scene"], "메인화면");
  Ok("tap @ButtonManager.LoadPopUpButton");
  json d = Dump();
  for (auto& [n, name] : saved)
    EXPECT_EQ(TextOfRef(d, "ButtonManager.SlotText[" + std::to_string(n - 1) + "]"), name) << n;
  Shot("load-list");
  for (auto& [n, name] : saved) {
    SCOPED_TRACE("slot " + std::to_string(n));
    Ok("tap @ButtonManager.LoadSlot" + std::to_string(n));
    d = Dump();
    EXPECT_EQ(TextOfRef(d, "LoadPoupScipt.QuestName"), name + "의 이상형은?");
    if (n == 5) Shot("viewer");
    Ok("tap @ButtonManager.SlotCloseButton");
  }

  // The viewer's date popup takes every name too; the last one goes on the date.
  Ok("tap @ButtonManager.LoadSlot5");
  Ok("tap @LoadPoupScipt.DateButton");
  for (const auto& typed : names) {
    Ok("type @LoadPoupScipt.inputField " + typed);
    ExpectHeld(typed, TextOfRef(Dump(), "LoadPoupScipt.inputField"), false);
  }
  const std::string family = "👩‍👩‍👧‍👦👩‍👩‍👧‍👦";
  Ok("type @LoadPoupScipt.inputField \x1b[2J" + family);
  Ok("tap @LoadPoupScipt.DateButtonStart");
  Ok("frames 120");
  d = Dump();
  ASSERT_EQ(d["scene"], "데이트하기");
  bool shown = false;
  for (const auto& o : d["objects"])
    if (o["text"].is_string() && o["text"].get<std::string>().find("[2J👩‍👩‍👧‍👦") != std::string::npos)
      shown = true;
  EXPECT_TRUE(shown) << "the name is not on the date screen";
  Shot("date");
  Ok("quit");
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
