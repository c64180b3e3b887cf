/*
 * Runs the sound player and the ad controller inside a test engine and checks what they ask of the
 * audio and ad back ends. Each fixture loads a small JSON scene and then empties the recorder it
 * reads, so a test sees just what happens after loading. Time moves when a test calls Tick or
 * Frames, which makes clip lengths and load delays countable in frames. Both components are
 * reached through a static instance that follows the loaded scene, so a pointer taken from it
 * should not be kept across a Load.
 */
#include <gtest/gtest.h>

#include "ads/AdMobManager.h"
#include "app/ad_sdk.h"
#include "audio/SoundManager.h"
#include "engine_fixture.h"

namespace lumi {
namespace {

// The music source and the player share one object. Caller sits away from the origin, so an effect
// left at the default position would fail the position check.
constexpr const char* kSoundScene = R"({"objects": [
  {"name": "Sound", "components": [
    {"class": "AudioSource", "fields": {"clip": "music/menu", "loop": true, "playOnAwake": true}},
    {"class": "SoundManager", "fields": {"Button": "sfx/button", "Result": "sfx/result"}}]},
  {"name": "Caller", "rect": {"pos": [50, 60]}}]})";

class Sound : public testing::EngineTest {
 protected:
  // The mute flags are static and outlive a scene, so they are cleared before loading, and again
  // in TearDown so that a muted test cannot silence the next one.
  void SetUp() override {
    EngineTest::SetUp();
    SoundManager::isSfxMute() = false;
    SoundManager::isBGMute() = false;
    Load(kSoundScene);
    recorded.sounds.Take();
  }
  void TearDown() override {
    SoundManager::isSfxMute() = false;
    SoundManager::isBGMute() = false;
  }
  // Playing effects are recognised by the object name "sfx", so another object of that name in the
  // scene would upset the counts.
  int SfxObjects() { return static_cast<int>(engine.FindByName("sfx").size()); }
};

// The recorded volume is the requested one times 0.6: a request for 1 is played at 0.6, and a
// request for 0.3 at 0.18.
TEST_F(Sound, EachEffectGetsItsOwnObjectAtItsVolumeForTheClipsLength) {
  SoundManager* sm = SoundManager::instance();
  ASSERT_NE(sm, nullptr);
  Vec3 pos = engine.FindPath("Caller")->transform.position();
  sm->PlaySfx(pos, sm->Button, 1);
  sm->PlaySfx(pos, sm->Result, 0.3f);
  ASSERT_EQ(SfxObjects(), 2);
  auto sfx = engine.FindByName("sfx");
  EXPECT_NEAR(sfx[0]->transform.position().x, pos.x, 1e-3);
  auto* a = sfx[0]->GetComponent<AudioSource>();
  EXPECT_FLOAT_EQ(a->minDistance, 10);
  EXPECT_FLOAT_EQ(a->maxDistance, 30);
  auto played = recorded.sounds.Take().first;
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].clip, "sfx/button");
  EXPECT_FLOAT_EQ(played[0].volume, 0.6f);
  EXPECT_EQ(played[1].clip, "sfx/result");
  EXPECT_FLOAT_EQ(played[1].volume, 0.3f * 0.6f);

  // Each disappears after its own clip: the button clip is shorter than the result clip.
  float button_len = sm->Button->length, result_len = sm->Result->length;
  ASSERT_GT(button_len, 0);
  // The gap of 0.1 s is six frames, well above the tolerance of one and a half, so the two
  // disappearances cannot be mistaken for one another.
  ASSERT_GT(result_len, button_len + 0.1f);
  // The counter runs on through both loops without a reset, because both effects began together
  // and each length is measured from that start. The limit of 600 frames, ten seconds at 60 per
  // second, ends the loops if an effect never goes away.
  int frames = 0;
  while (SfxObjects() == 2 && frames < 600) engine.Tick(), ++frames;
  EXPECT_NEAR(frames / 60.0f, button_len, 1.5f / 60);
  while (SfxObjects() == 1 && frames < 600) engine.Tick(), ++frames;
  EXPECT_NEAR(frames / 60.0f, result_len, 1.5f / 60);
  EXPECT_EQ(SfxObjects(), 0);
}

TEST_F(Sound, MutedEffectsCreateNoObject) {
  SoundManager::isSfxMute() = true;
  // Play takes the manager and a pointer to one of its clip members, so the caller names which
  // clip to use rather than passing the clip itself.
  SoundManager::Play(*SoundManager::instance(), &SoundManager::Button, 1);
  EXPECT_EQ(SfxObjects(), 0);
  EXPECT_TRUE(recorded.sounds.Take().first.empty());
}

TEST_F(Sound, BackgroundSourceIsAtSixTenthsAndFollowsTheMuteFlagWithinAFrame) {
  AudioSource* bg = SoundManager::instance()->audio;
  ASSERT_NE(bg, nullptr);
  EXPECT_FLOAT_EQ(bg->volume, 0.6f);
  EXPECT_TRUE(bg->isPlaying());
  // Setting the flag does not touch the source in this test's eyes until a frame has run, hence
  // the Tick before each check.
  SoundManager::isBGMute() = true;
  engine.Tick();
  EXPECT_TRUE(bg->mute);
  SoundManager::isBGMute() = false;
  engine.Tick();
  EXPECT_FALSE(bg->mute);
}

TEST_F(Sound, ASceneChangeEndsItsEffectsAndTheInstanceFollowsTheNewestPlayer) {
  SoundManager::Play(*SoundManager::instance(), &SoundManager::Result, 1);
  EXPECT_EQ(SfxObjects(), 1);
  // Loading an empty scene must remove the effect still playing and also clear the static
  // instance, which would otherwise point at a destroyed player.
  Load(R"({"objects": []})", "빈장면");
  EXPECT_EQ(SfxObjects(), 0);
  EXPECT_EQ(SoundManager::instance(), nullptr);
  // A caller finding no player plays nothing rather than failing.
  Load(kSoundScene);
  EXPECT_NE(SoundManager::instance(), nullptr);
}

// Values starting with `$settings.` are replaced by the engine's settings; the first ad test
// confirms it by expecting the real setting in the create calls.
constexpr const char* kAdScene = R"({"objects": [
  {"name": "Ads", "components": [{"class": "AdMobManager", "fields": {
    "android_banner_id": "$settings.android_banner_id", "android_interstitial_id": "$settings.android_interstitial_id"}}]}]})";

// The cast to TestAdService is unchecked, so this fixture depends on the test engine being built
// with that service.
class Ads : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    service = static_cast<TestAdService*>(&engine.ads());
    Load(kAdScene);
    recorded.adCalls.Take();
  }
  std::vector<std::string> Calls() { return recorded.adCalls.Take().first; }
  TestAdService* service = nullptr;
};

// The ads are requested in the first frame, not during Load, whose calls SetUp has already
// discarded. One counter numbers banners and interstitials alike, so the interstitial is #2 and
// its replacements are #3 and #4. The whole list is compared, so order matters too.
TEST_F(Ads, SceneStartRequestsBothAndShowsTheBannerAtOnce) {
  Frames(1);
  auto calls = Calls();
  std::string dev = "[SIMULATOR," + engine.settings().testDeviceId + "]";
  std::vector<std::string> expected = {"banner#1 create " + engine.settings().android_banner_id + " smart bottom",
                                       "banner#1 load " + dev,
                                       "interstitial#2 create " + engine.settings().android_interstitial_id,
                                       "interstitial#2 load " + dev, "banner#1 show"};
  EXPECT_EQ(calls, expected);
}

TEST_F(Ads, FullScreenCycleAndTheNotLoadedPath) {
  Frames(1);
  AdMobManager* ads = AdMobManager::instance;
  ASSERT_NE(ads, nullptr);
  // Discards the start-up requests so that the next comparison holds just what the early show
  // attempt causes.
  Calls();
  // Asked for before it loaded: nothing shows, a fresh request replaces the loading one.
  ads->ShowInterstitialAd();
  EXPECT_FALSE(service->InterstitialShowing());
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "interstitial#2 destroy", "interstitial#3 create " + engine.settings().android_interstitial_id,
                         "interstitial#3 load [SIMULATOR," + engine.settings().testDeviceId + "]"}));
  EXPECT_EQ(service->liveInterstitials(), 1);
  Frames(40);  // loads after its delay
  Calls();
  ads->ShowInterstitialAd();
  EXPECT_TRUE(service->InterstitialShowing());
  // Ten frames are requested while the ad is up, yet the engine's counter must stay where it was.
  // The back key still has to work in that state, as the next step shows.
  int64_t frame = engine.frameCount();
  Frames(10);
  EXPECT_EQ(engine.frameCount(), frame) << "the game pauses behind a full-screen ad";
  recorded.logs.Take();
  engine.KeyDown("escape");  // the back key closes it
  Frames(1);
  EXPECT_FALSE(service->InterstitialShowing());
  auto log = recorded.logs.Take().first;
  EXPECT_EQ(std::count(log.begin(), log.end(), "HandleOnInterstitialAdClosed event received."), 1);
  auto calls = Calls();
  // Closing destroys the used interstitial and at once requests a new one, so one is on its way
  // before the next show.
  std::vector<std::string> expected = {"interstitial#3 show", "interstitial#3 closed", "interstitial#3 destroy",
                                       "interstitial#4 create " + engine.settings().android_interstitial_id,
                                       "interstitial#4 load [SIMULATOR," + engine.settings().testDeviceId + "]"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(service->liveInterstitials(), 1);
  // The next one loads and shows again.
  Frames(40);
  ads->ShowInterstitialAd();
  EXPECT_TRUE(service->InterstitialShowing());
  service->CloseInterstitial();
  EXPECT_FALSE(service->InterstitialShowing());
}

TEST_F(Ads, AFailingNetworkNeverShowsAndReplacementsLeaveNothingBehind) {
  // Set before the first frame, so the very first request fails as well as the replacements.
  service->failLoads = true;
  Frames(1);
  for (int i = 0; i < 5; ++i) {
    AdMobManager::instance->ShowInterstitialAd();
    Frames(60);
    EXPECT_FALSE(service->InterstitialShowing());
  }
  // Five refused shows each replace the request, yet one interstitial may remain alive. The same
  // holds for the banner: two more BannerSet calls after the start-up one must leave one, not
  // three.
  EXPECT_EQ(service->liveInterstitials(), 1);
  AdMobManager::instance->BannerSet();
  AdMobManager::instance->BannerSet();
  EXPECT_EQ(service->liveBanners(), 1);
}

TEST_F(Ads, AClosedEventAfterItsScreenIsGoneReachesTheLiveController) {
  Frames(40);
  AdMobManager::instance->ShowInterstitialAd();
  ASSERT_TRUE(service->InterstitialShowing());
  // The screen is replaced while the ad covers it.
  Load(kAdScene, "다음화면");
  // Lets the new scene's controller start before the ad closes; emptying the log after it means
  // the count below covers the close event alone. Exactly one entry shows that the event is
  // neither lost with the old screen nor handled twice.
  Frames(1);
  recorded.logs.Take();
  service->CloseInterstitial();
  auto log = recorded.logs.Take().first;
  EXPECT_EQ(std::count(log.begin(), log.end(), "HandleOnInterstitialAdClosed event received."), 1);
  EXPECT_FALSE(service->InterstitialShowing());
}

}  // namespace
}  // namespace lumi
