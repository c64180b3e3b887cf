/*
 * Keeps one banner and one full-screen ad alive through the engine's ad service. Start requests
 * both but shows only the banner; the full-screen ad waits until ShowInterstitialAd is called.
 * When that ad closes, its handler requests the next one, so another starts loading at once. Both
 * request methods dispose of the ad they replace, and Awake publishes the component through the
 * static instance, which the handler set at destruction relies on.
 */
#include "ads/AdMobManager.h"

#include "app/engine.h"
#include "app/log.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(AdMobManager)

AdMobManager* AdMobManager::instance = nullptr;

void AdMobManager::Describe(Describer& d) {
  d.Field("android_banner_id", &android_banner_id);
  d.Field("ios_banner_id", &ios_banner_id);
  d.Field("android_interstitial_id", &android_interstitial_id);
  d.Field("ios_interstitial_id", &ios_interstitial_id);
  d.Op("RequestBannerAd", [this] { RequestBannerAd(); });
  d.Op("ShowBannerAd", [this] { ShowBannerAd(); });
  d.Op("ShowInterstitialAd", [this] { ShowInterstitialAd(); });
  d.Op("BannerOn", [this] { BannerOn(); });
  d.Op("BannerOff", [this] { BannerOff(); });
  d.Op("BannerDell", [this] { BannerDell(); });
  d.Op("BannerSet", [this] { BannerSet(); });
  d.Op("AdSet", [this] { AdSet(); });
}

void AdMobManager::Awake() { instance = this; }

void AdMobManager::Start() {
  RequestBannerAd();
  RequestInterstitialAd();
  ShowBannerAd();
}

void AdMobManager::OnDestroy() {
  // Another controller may have run Awake since and taken over the pointer; clearing only its own
  // entry keeps that one reachable.
  if (instance == this) instance = nullptr;
  // A full-screen ad may still be on screen; its closed event then goes to the live controller.
  if (interstitialAd)
    interstitialAd->SubscribeClosed([] {
      // The handler captures no `this`, because the component may be gone when the event arrives.
      // It looks up the controller at that moment and does nothing if there is none.
      if (instance) instance->HandleOnInterstitialAdClosed(nullptr, nullptr);
    });
  if (bannerView) bannerView->Destroy();
}

AdRequest AdMobManager::BuildRequest() const {
  AdRequest r;
  r.testDevices.push_back("SIMULATOR");
  r.testDevices.push_back(engine().settings().testDeviceId);
  return r;
}

void AdMobManager::RequestBannerAd() {
  // A banner still alive is destroyed before its replacement, so none is left behind.
  if (bannerView) bannerView->Destroy();
  bannerView = engine().ads().CreateBanner(android_banner_id, AdSize::SmartBanner, AdPosition::Bottom);
  bannerView->LoadAd(BuildRequest());
}

void AdMobManager::RequestInterstitialAd() {
  // Likewise the full-screen ad it replaces, with its closed handler detached first.
  if (interstitialAd) {
    interstitialAd->UnsubscribeClosed();
    interstitialAd->Destroy();
  }
  interstitialAd = engine().ads().CreateInterstitial(android_interstitial_id);
  interstitialAd->LoadAd(BuildRequest());
  interstitialAd->SubscribeClosed([this] { HandleOnInterstitialAdClosed(nullptr, nullptr); });
}

void AdMobManager::HandleOnInterstitialAdClosed(const void*, const void*) {
  Debug::Log("HandleOnInterstitialAdClosed event received.");
  if (interstitialAd) interstitialAd->Destroy();
  RequestInterstitialAd();
}

void AdMobManager::ShowBannerAd() {
  if (bannerView) bannerView->Show();
}

void AdMobManager::ShowInterstitialAd() {
  // An ad that is missing or still loading is not waited for: this call shows nothing and starts a
  // fresh request, so the game must call again later to present it.
  if (interstitialAd && interstitialAd->IsLoaded())
    interstitialAd->Show();
  else
    RequestInterstitialAd();
}

void AdMobManager::BannerOn() { ShowBannerAd(); }
void AdMobManager::BannerOff() {
  if (bannerView) bannerView->Hide();
}
void AdMobManager::BannerDell() {
  if (bannerView) bannerView->Destroy();
}
void AdMobManager::BannerSet() { RequestBannerAd(); }
void AdMobManager::AdSet() {
  if (interstitialAd) interstitialAd->Destroy();
  RequestInterstitialAd();
}

}  // namespace lumi
