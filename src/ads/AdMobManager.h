// The game's only contact with the advertising SDK: a banner at the bottom from scene start, and
// one full-screen ad kept loaded and shown at the game's advertising points.
#pragma once
#include <memory>
#include <string>

#include "app/ad_sdk.h"
#include "app/component.h"

namespace lumi {

class AdMobManager : public Component {
  LUMI_COMPONENT(AdMobManager)
 public:
  static AdMobManager* instance;

  std::string android_banner_id;
  std::string ios_banner_id;
  std::string android_interstitial_id;
  std::string ios_interstitial_id;
  std::shared_ptr<BannerView> bannerView;
  std::shared_ptr<InterstitialAd> interstitialAd;

  void Describe(Describer& d) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void RequestBannerAd();
  void HandleOnInterstitialAdClosed(const void* sender, const void* args);
  void ShowBannerAd();
  void ShowInterstitialAd();
  void BannerOn();
  void BannerOff();
  void BannerDell();
  void BannerSet();
  void AdSet();

 private:
  void RequestInterstitialAd();
  AdRequest BuildRequest() const;
};

}  // namespace lumi
