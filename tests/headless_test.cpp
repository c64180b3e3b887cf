#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine_fixture.h"
#include "headless/headless.h"
#include "protocol_client.h"

namespace lumi {
namespace {

using json = nlohmann::json;

class Headless : public testing::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Load(R"({"objects": [
      {"name": "Ads", "persistent": true, "components": [{"class": "AdMobManager", "fields": {
        "android_banner_id": "$settings.android_banner_id", "android_interstitial_id": "$settings.android_interstitial_id"}}]},
      {"name": "Canvas", "rect": {"stretch": true}, "children": [
        {"name": "Title", "label": {"text": "루미셀"}},
        {"name": "StartButton", "rect": {"size": [560, 140]}, "image": {"color": "#FF7A9C"},
         "button": {"binding": "AdMobManager.ShowInterstitialAd"}}]}]})",
         "메인화면");
  }
};

TEST_F(Headless, EveryCommandAnswersOneJsonLine) {
  struct Case {
    const char* line;
    const char* key;
  } cases[] = {{"frames 3", "ok"},        {"frames x", "error"},   {"frames -1", "error"}, {"tap Nowhere", "error"},
               {"type Canvas/Title x", "error"}, {"key", "error"}, {"key escape", "ok"},   {"key f12 down", "ok"},
               {"key f12 up", "ok"},      {"net off", "ok"},       {"net maybe", "error"}, {"date 2020-11-18", "ok"},
               {"date 2020-13-01", "error"}, {"screen 1080 1920", "ok"}, {"screen a b", "error"}, {"seed 5", "ok"},
               {"rig 1 2 x", "error"},    {"rig 1 2", "ok"},       {"ad close", "ok"},     {"ad open", "error"},
               {"shot /tmp/x.png", "error"}, {"", "error"},        {"fly", "error"},       {"prefs", "entries"},
               {"dump", "scene"}};
  for (const Case& c : cases) {
    json j = Run(c.line);
    EXPECT_TRUE(j.contains(c.key)) << c.line << " → " << j.dump();
  }
}

TEST_F(Headless, TapRunsTheBindingAndDumpCarriesTheContractKeys) {
  Run("frames 40");  // the test ad loads
  json tapped = Run("tap StartButton");
  EXPECT_EQ(tapped, json({{"ok", true}}));
  json d = Run("dump");
  for (const char* k : {"scene", "frame", "objects", "sounds", "log", "urls", "shares", "ads", "loads", "ad_showing"})
    EXPECT_TRUE(d.contains(k)) << k;
  EXPECT_EQ(d["scene"], "메인화면");
  EXPECT_EQ(d["frame"], 42);
  EXPECT_TRUE(d["ad_showing"].get<bool>());
  const json* button = nullptr;
  for (auto& o : d["objects"])
    if (o["path"] == "Canvas/StartButton") button = &o;
  ASSERT_NE(button, nullptr);
  for (const char* k : {"path", "name", "tag", "active", "text", "sprite", "enabled", "scale", "position", "color",
                        "binding", "refs"})
    EXPECT_TRUE(button->contains(k)) << k;
  EXPECT_EQ((*button)["binding"], "AdMobManager.ShowInterstitialAd");
  EXPECT_EQ(Run("tap @AdMobManager.ShowInterstitialAd"), json({{"ok", true}}));
  // What was recorded is reported once.
  json again = Run("dump");
  EXPECT_TRUE(again["loads"].empty());
  EXPECT_EQ(Run("ad close"), json({{"ok", true}}));
  EXPECT_FALSE(Run("dump")["ad_showing"].get<bool>());
}

TEST_F(Headless, APopupBackdropTakesThePressOfTheButtonsUnderIt) {
  Load(R"({"objects": [
      {"name": "Ads", "persistent": true, "components": [{"class": "AdMobManager"}]},
      {"name": "Canvas", "rect": {"stretch": true}, "children": [
        {"name": "Under", "rect": {"size": [200, 100]}, "button": {"binding": "AdMobManager.BannerOn"}},
        {"name": "Popup", "rect": {"stretch": true}, "image": {"color": "#00000080", "raycast": true}, "children": [
          {"name": "Close", "rect": {"pos": [0, 300], "size": [200, 100]}, "button": {"binding": "AdMobManager.BannerOff"}}]}]}]})",
       "팝업");
  json covered = Run("tap Under");
  ASSERT_TRUE(covered.contains("error"));
  EXPECT_NE(covered["error"].get<std::string>().find("Canvas/Popup"), std::string::npos);
  EXPECT_EQ(Run("tap Close"), json({{"ok", true}}));
  engine.FindPath("Canvas/Popup")->SetActive(false);
  EXPECT_EQ(Run("tap Under"), json({{"ok", true}}));
}

TEST_F(Headless, RiggedValuesOutOfRangeAnswerAnError) {
  Run("rig 99");
  engine.RandomRange(0, 3);
  json j = Run("frames 1");
  ASSERT_TRUE(j.contains("error"));
  EXPECT_NE(j["error"].get<std::string>().find("99"), std::string::npos);
}

TEST_F(Headless, PrefsListsEveryEntryWithItsType) {
  engine.prefs().SetInt("찬스뽑기", 4);
  engine.prefs().SetString("슬롯1이름", "민지");
  json p = Run("prefs");
  EXPECT_EQ(p, json::parse(R"({"entries": {"슬롯1이름": {"type": "string", "value": "민지"},
                                           "찬스뽑기": {"type": "int", "value": 4}}})"));
}

TEST(HeadlessProcess, APlayerSessionThroughThePipe) {
  testing::ProtocolClient game({"--seed", "3"});
  EXPECT_EQ(game.Send("frames 40"), json({{"ok", true}}));
  json d = game.Send("dump");
  EXPECT_EQ(d["scene"], "메인화면");
  // The first button a player can press (a popup may cover the others).
  bool pressed = false;
  for (auto& o : d["objects"]) {
    if (pressed || !o["active"].get<bool>() || !o["binding"].is_string()) continue;
    pressed = game.Send("tap " + o["path"].get<std::string>()) == json({{"ok", true}});
  }
  EXPECT_TRUE(pressed) << "the main menu has a button to press";
  d = game.Send("dump");
  EXPECT_GE(d["frame"].get<int>(), 40);
  // A scene the press opened is the one running now.
  if (!d["loads"].empty()) {
    EXPECT_EQ(d["scene"], d["loads"].back());
  }
  EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
