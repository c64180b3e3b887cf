// The main menu through the game's own process: its popups, links and exit dialog, then the way
// through the explanation screen into the test; and a run on a promotion pause date.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/settings.h"
#include "protocol_client.h"

namespace lumi {
namespace {

using json = nlohmann::json;
const json kOk = {{"ok", true}};

// The reference returned points into `dump`, so the dump must outlive it. A path that is not found
// records a test failure and yields a static empty object, which stays valid after the call and
// lets the caller carry on to its own checks.
const json& Obj(const json& dump, const std::string& path) {
  static const json none = json::object();
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o;
  ADD_FAILURE() << "no object " << path;
  return none;
}
// The `contains` check has to come first: Obj may hand back its empty object, and operator[] on a
// const json needs the key to exist. A missing object therefore reads as inactive, on top of the
// failure Obj records.
bool ActiveIn(const json& dump, const std::string& path) {
  const json& o = Obj(dump, path);
  return o.contains("active") && o["active"].get<bool>();
}
// An object without a "refs" entry counts as having no references, because `value` then supplies
// an empty array.
bool Refers(const json& dump, const std::string& path, const std::string& field) {
  for (auto& r : Obj(dump, path).value("refs", json::array()))
    if (r == field) return true;
  return false;
}
// Each comparison adds 0 or 1. The expected counts below rely on a dump listing just the sounds
// since the dump before it, so an extra dump between two taps changes the number.
int Clicks(const json& dump) {
  int n = 0;
  for (auto& s : dump["sounds"]) n += s["clip"] == "sfx/button";
  return n;
}
// A failed load records the loader's message and falls back to default settings, so the calling
// test runs on instead of dereferencing an empty optional.
Settings PackagedSettings() {
  std::string error;
  auto s = LoadSettings(std::filesystem::path(LUMICEL_SOURCE_DIR) / "content/settings.json", error);
  EXPECT_TRUE(s.has_value()) << error;
  return s.value_or(Settings{});
}

TEST(ShellHeadless, FromTheMainMenuThroughTheExplanationIntoTheTest) {
  const Settings settings = PackagedSettings();
  testing::ProtocolClient game({"--seed", "7", "--date", "2024-05-17"});
  ASSERT_EQ(game.Send("frames 40"), kOk);
  json d = game.Send("dump");
  ASSERT_EQ(d["scene"], "메인화면");
  // A first run opens the new-app popup over the menu; the menu's references are all in place.
  EXPECT_TRUE(ActiveIn(d, "Canvas/NewAppPopUp"));
  EXPECT_TRUE(Refers(d, "Canvas/NewAppPopUp", "ButtonManager.PopUp"));
  EXPECT_TRUE(Refers(d, "Canvas/NewAppPopUp", "TextMove.Menupop2"));
  EXPECT_TRUE(Refers(d, "Canvas/LoadPopUp", "ButtonManager.LoadPopUp"));
  EXPECT_TRUE(Refers(d, "Canvas/SlotPopUp", "ButtonManager.SlotPopUp"));
  // Slot names count from 1 and the array from 0, so Slot12 belongs to index 11.
  EXPECT_TRUE(Refers(d, "Canvas/LoadPopUp/Card/Slot12/Text", "ButtonManager.SlotText[11]"));
  EXPECT_TRUE(Refers(d, "Canvas", "ButtonManager.mycanvas"));
  EXPECT_TRUE(Refers(d, "Canvas/AppOut/EndPopup", "AppOut.EndPopup"));
  EXPECT_EQ(Obj(d, "Canvas/Banner/Text")["text"], "♥기다리셨던 데이트 장소인 워터파크와 야구장이 추가되었어요♥");
  EXPECT_TRUE(ActiveIn(d, "Canvas/Badges/AppNew"));
  bool music = false;
  // This compares whole objects, so a menu track at another volume, or an entry with one more
  // field, does not count as a match.
  for (auto& s : d["sounds"]) music = music || s == json({{"clip", "music/menu"}, {"volume", 0.6}});
  EXPECT_TRUE(music) << d["sounds"].dump();

  // A tap that cannot reach its button answers with an error instead of `ok`; the test uses that
  // to show that the popup covers the menu. The next tap names a handler after `@` rather than an
  // object path.
  EXPECT_TRUE(game.Send("tap Canvas/StartButton").contains("error")) << "the popup takes the press";
  ASSERT_EQ(game.Send("tap @TextMove.MenuPopOff2"), kOk);

  ASSERT_EQ(game.Send("tap @ButtonManager.OnShareButton"), kOk);
  d = game.Send("dump");
  // The address is spliced into the JSON text as it stands, so a quote or backslash in that
  // setting would make the parse fail.
  EXPECT_EQ(d["shares"], json::parse(R"([{"subject": "루미셀", "title": "루미셀", "text": ")" +
                                     settings.OwnStorePageUrl + R"("}])"));

  ASSERT_EQ(game.Send("tap @ButtonManager.AppOpenButton"), kOk);
  ASSERT_EQ(game.Send("tap @ButtonManager.PromoAppPage3"), kOk);
  d = game.Send("dump");
  EXPECT_TRUE(ActiveIn(d, "Canvas/AppPopUp"));
  EXPECT_EQ(d["urls"], json::array({settings.PromoStorePageUrl(3)}));
  // One click for opening the app list and one for choosing the third app; the share button's
  // click, if it makes one, went out with the dump before.
  EXPECT_EQ(Clicks(d), 2);
  ASSERT_EQ(game.Send("tap @ButtonManager.AppCloseButton"), kOk);

  // The back key opens the exit dialog over everything; staying closes it.
  ASSERT_EQ(game.Send("key escape"), kOk);
  EXPECT_TRUE(ActiveIn(game.Send("dump"), "Canvas/AppOut/EndPopup"));
  // While the exit dialog is open, the start button beneath it must be out of reach, just as it
  // was under the popup.
  EXPECT_TRUE(game.Send("tap @ButtonManager.StartButton").contains("error"));
  ASSERT_EQ(game.Send("tap @AppOut.EndNo"), kOk);

  ASSERT_EQ(game.Send("tap @ButtonManager.StartButton"), kOk);
  d = game.Send("dump");
  ASSERT_EQ(d["scene"], "테스트설명");
  // The close button's sound left with the dump taken after the escape key, so just the taps on
  // the dialog and the start button are counted here.
  EXPECT_EQ(Clicks(d), 1) << "the stay button's click; the start button plays none";

  ASSERT_EQ(game.Send("key escape"), kOk);
  EXPECT_TRUE(ActiveIn(game.Send("dump"), "Canvas/AppOut/EndPopup"));
  // Here a second press of the back key closes the dialog instead of the stay button; the tap that
  // follows would be refused if it were still open.
  ASSERT_EQ(game.Send("key escape"), kOk);
  ASSERT_EQ(game.Send("tap @ButtonManager.QuestionButton2"), kOk);
  ASSERT_EQ(game.Send("frames 1"), kOk);
  d = game.Send("dump");
  ASSERT_EQ(d["scene"], "테스트실행");
  EXPECT_FALSE(Obj(d, "Canvas/Infor/Statements/Choice1/Text")["text"].get<std::string>().empty());

  json prefs = game.Send("prefs")["entries"];
  // These two entries are what the first run leaves in the saved preferences; the pause-date run
  // below ends up with none.
  EXPECT_EQ(prefs["신규광고안보기11"]["value"], 1);
  EXPECT_EQ(prefs["New텍스트12"]["value"], 1);
  EXPECT_EQ(game.Send("quit"), kOk);
  EXPECT_EQ(game.Wait(), 0);
}

// The seed matches the test above and the date differs, so the changed behaviour comes from the
// date: no popup on the menu, and an app button that clicks but opens nothing.
TEST(ShellHeadless, OnAPauseDateTheMenuHoldsItsPromotionsBackAndTheDialogQuits) {
  testing::ProtocolClient game({"--seed", "7", "--date", "2020-11-18"});
  ASSERT_EQ(game.Send("frames 2"), kOk);
  json d = game.Send("dump");
  EXPECT_FALSE(ActiveIn(d, "Canvas/NewAppPopUp"));
  ASSERT_EQ(game.Send("tap @ButtonManager.AppOpenButton"), kOk);
  d = game.Send("dump");
  EXPECT_FALSE(ActiveIn(d, "Canvas/AppPopUp"));
  EXPECT_EQ(Clicks(d), 1);
  EXPECT_TRUE(game.Send("prefs")["entries"].empty());
  ASSERT_EQ(game.Send("key escape"), kOk);
  ASSERT_EQ(game.Send("tap @AppOut.EndYes"), kOk);
  // No `quit` is sent: confirming the dialog has to end the process by itself, with exit code 0.
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
