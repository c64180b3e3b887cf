// The advertising SDK as the game sees it, and the built-in test-ad service behind it: a banner
// strip at the bottom and a full-screen test ad that loads after a short simulated delay, covers
// the screen when shown and closes with its own close control. A real SDK plugs in behind the
// same interface on a phone.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumi {

class Engine;

struct AdRequest {
  std::vector<std::string> testDevices;
};

enum class AdSize { SmartBanner };
enum class AdPosition { Bottom };

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  // The closed event: one handler, replaced by the next subscription, cleared by Unsubscribe.
  virtual void SubscribeClosed(std::function<void()> handler) = 0;
  virtual void UnsubscribeClosed() = 0;
};

class AdService {
 public:
  virtual ~AdService() = default;
  virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size, AdPosition pos) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unit) = 0;
  // Advanced by the front-end every frame, also while a full-screen ad pauses the game.
  virtual void Tick(float dt) = 0;
  virtual bool InterstitialShowing() const = 0;
  // The ad's own close control (and the back key while it is shown).
  virtual void CloseInterstitial() = 0;
  // Height of the banner strip in canvas units when one is shown, else 0.
  virtual bool BannerShown() const = 0;
};

// The built-in service. Calls are recorded in the engine's ad recorder.
class TestAdService : public AdService {
 public:
  explicit TestAdService(Engine* engine);
  ~TestAdService() override;

  std::shared_ptr<BannerView> CreateBanner(const std::string& unit, AdSize size, AdPosition pos) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& unit) override;
  void Tick(float dt) override;
  bool InterstitialShowing() const override;
  void CloseInterstitial() override;
  bool BannerShown() const override;

  // Test controls.
  float loadDelay = 0.5f;  // seconds of simulated loading
  bool failLoads = false;  // loads never complete
  int liveInterstitials() const;
  int liveBanners() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace lumi
