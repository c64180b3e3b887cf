/*
 * Checks the packaged game data and the rules for its settings. The scene test starts an engine
 * and loads the scenes one after another in it, while the settings tests look at the packaged
 * values, at ParseSettings with one field spoiled at a time, and at which addresses OpenURL lets
 * through. Init has to succeed before settings or scenes are used, so its failure ends a test at
 * once.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace lumi {
namespace {

// Every scene file of the game loads: each reference, picture, sound and binding resolves.
TEST(Scenes, EverySceneFileLoads) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  int count = 0;
  for (const std::string& name : testing::SceneNames()) {
    // An expectation and not an assertion, so one broken scene does not hide the ones after it.
    EXPECT_TRUE(engine.LoadSceneNow(name, error)) << error;
    // Its first frames run without the scene failing.
    for (int i = 0; i < 3; ++i) engine.Tick();
    ++count;
  }
  // Without this, an empty list of scene names would pass with nothing loaded.
  EXPECT_GT(count, 0);
}

TEST(Settings, ThePackagedSettingsAreValidAndDeveloperModeIsOff) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const Settings& s = engine.settings();
  EXPECT_FALSE(s.developerMode);
  EXPECT_FALSE(engine.developerMode());
  EXPECT_EQ(s.promos.size(), 29u);
  EXPECT_TRUE(IsStoreAddress(s, s.OwnStorePageUrl));
  EXPECT_TRUE(IsStoreAddress(s, s.DeveloperPageUrl));
  for (auto& p : s.promos) EXPECT_TRUE(IsStoreAddress(s, p.url)) << p.url;
  EXPECT_FALSE(s.PromoTitle(4).empty());
}

TEST(Settings, InvalidSettingsAreRejectedWithTheFieldNamed) {
  std::string good = R"({"storeHost": "s.example", "OwnStorePageUrl": "https://s.example/store/apps/details?id=a.b",
    "DeveloperPageUrl": "https://s.example/store/apps/dev?id=12", "promotedApps": [%P%],
    "android_banner_id": "ca-app-pub-1/2", "ios_banner_id": "ca-app-pub-1/3",
    "android_interstitial_id": "ca-app-pub-1/4", "ios_interstitial_id": "ca-app-pub-1/5",
    "testDeviceId": "0123456789abcdef0123456789ABCDEF"})";
  std::string promos;
  for (int i = 0; i < 29; ++i)
    promos += std::string(i ? "," : "") + R"({"url": "https://s.example/store/apps/details?id=p.a)" +
              std::to_string(i) + R"(", "title": "t"})";
  // Fills in the 29 promoted apps first and then replaces the first match of from. That text must
  // occur in the result, because a failed find would make replace throw.
  auto make = [&](std::string from, std::string to) {
    std::string t = good;
    t.replace(t.find("%P%"), 3, promos);
    if (!from.empty()) t.replace(t.find(from), from.size(), to);
    return t;
  };
  std::string error;
  // The unchanged text has to parse, so that each rejection below can only come from the one field
  // that was altered.
  EXPECT_TRUE(ParseSettings(make("", ""), error)) << error;
  struct Case {
    const char* from;
    const char* to;
    const char* expect;
  } cases[] = {
      {"https://s.example/store/apps/details?id=a.b", "http://s.example/store/apps/details?id=a.b", "OwnStorePageUrl"},
      {"dev?id=12", "dev?id=x1", "DeveloperPageUrl"},
      {"0123456789abcdef0123456789ABCDEF", "0123", "testDeviceId"},
      {"ca-app-pub-1/2", "banner", "ad unit"},
      {"\"storeHost\": \"s.example\"", "\"storeHost\": \"s.example/x\"", "storeHost"}};
  for (const Case& c : cases) {
    error.clear();
    EXPECT_FALSE(ParseSettings(make(c.from, c.to), error)) << c.from;
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

TEST(Settings, OnlyStoreAddressesOpen) {
  Engine engine(testing::TestOptions());
  testing::Recorded recorded(engine);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const Settings& s = engine.settings();
  // Several of these begin with the store's host yet lead elsewhere: what stands before "@" is
  // user information, and a longer name such as host.evil.example is a different host.
  for (const std::string& bad : {std::string("http://") + s.storeHost + "/x", std::string("https://evil.example/"),
                                 "https://" + s.storeHost + "@evil.example/", std::string("file:///etc/passwd"),
                                 "https://" + s.storeHost + "/a b", "https://" + s.storeHost + ".evil.example/"})
    EXPECT_FALSE(IsStoreAddress(s, bad)) << bad;
  engine.OpenURL("https://evil.example/");
  // A refused address leaves no record at all. Take() also empties the list, so the next check
  // sees only the store page.
  EXPECT_TRUE(recorded.urls.Take().first.empty());
  engine.OpenURL(s.OwnStorePageUrl);
  EXPECT_EQ(recorded.urls.Take().first, std::vector<std::string>{s.OwnStorePageUrl});
}

}  // namespace
}  // namespace lumi
