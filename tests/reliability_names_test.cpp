// Awkward names typed into every name field of the real game: the result screen's save popup and
// date popup, and the saved-result viewer's date popup. Emoji, combining marks, right-to-left
// text, control characters, broken UTF-8 and 10,000 characters are kept as clean NFC text of at
// most ten code points, saved, shown on the slot buttons and in the viewer, carried into the
// date, and drawn, and nothing breaks.
#include <gtest/gtest.h>

#include <map>

#include "reliability.h"

namespace lumi {
namespace {

using testing::json;
using testing::TextOfRef;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// What some names must become.
const std::map<std::string, std::string>& Expected() {
  static const std::map<std::string, std::string> m = {
      {"", "이름없음"},
      {"e\xcc\x81" "e\xcc\x81" "e\xcc\x81", "\xc3\xa9\xc3\xa9\xc3\xa9"},
      {"\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8", "각"},
      {"\x01\x02\x1b[31m빨강\x1b[0m\x07", "[31m빨강[0m"},
      {std::string(10000, 'a'), std::string(10, 'a')},
      {Repeat("가", 10000), Repeat("가", 10)},
      // Ten code points, as the limit counts: the second family keeps its first three.
      {"👩‍👩‍👧‍👦👩‍👩‍👧‍👦", "👩‍👩‍👧‍👦👩‍👩"},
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
  auto it = Expected().find(typed);
  if (it == Expected().end()) return;
  if (typed.empty() && !empty_is_no_name) EXPECT_EQ(held, "");
  else EXPECT_EQ(held, it->second);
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
  for (auto& [n, name] : saved) EXPECT_EQ(TextOfRef(d, "ButtonManager.SlotText[" + std::to_string(n - 1) + "]"), name) << n;
  Shot("load-list");
  for (auto& [n, name] : saved) {
    SCOPED_TRACE("slot " + std::to_string(n));
    Ok("tap @ButtonManager.LoadSlot" + std::to_string(n));
    d = Dump();
    EXPECT_EQ(TextOfRef(d, "LoadPoupScipt.QuestName"), name + " 의 이상형은?");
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
    if (o["text"].is_string() && o["text"].get<std::string>().find("[2J👩‍👩‍👧‍👦") != std::string::npos) shown = true;
  EXPECT_TRUE(shown) << "the name is not on the date screen";
  Shot("date");
  Ok("quit");
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
