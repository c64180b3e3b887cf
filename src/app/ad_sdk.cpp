#include "app/ad_sdk.h"

#include <algorithm>

#include "app/engine.h"

namespace lumi {

namespace {
std::string Devices(const AdRequest& r) {
  std::string s = "[";
  for (std::size_t i = 0; i < r.testDevices.size(); ++i) s += (i ? "," : "") + r.testDevices[i];
  return s + "]";
}
}  // namespace

// Held by the service alone; ads lock it just for the length of a call. loadDelay and failLoads
// point at the service's own members, so changing those there takes effect at once.
struct TestAdService::State {
  Engine* engine;
  struct Banner;
  struct Interstitial;
  std::vector<Banner*> banners;
  std::vector<Interstitial*> interstitials;
  std::shared_ptr<Interstitial> showing;  // the service owns the ad while it is on screen
  float* loadDelay = nullptr;
  bool* failLoads = nullptr;
  int next_id = 1;
  void Record(const std::string& s) {
    if (engine) engine->RecordAdCall(s);
  }
};

struct TestAdService::State::Banner : BannerView {
  std::weak_ptr<State> st;
  int id;
  std::string unit;
  bool shown = false, destroyed = false, loaded = false;
  // Seconds left of a load, in the units passed to Tick; a negative value means no load is
  // running.
  float loading = -1;
  ~Banner() override {
    if (auto s = st.lock()) s->banners.erase(std::remove(s->banners.begin(), s->banners.end(), this), s->banners.end());
  }
  std::string Name() const { return "banner#" + std::to_string(id); }
  void LoadAd(const AdRequest& r) override {
    auto s = st.lock();
    if (!s || destroyed) return;
    s->Record(Name() + " load " + Devices(r));
    loading = *s->loadDelay;
  }
  void Show() override {
    auto s = st.lock();
    if (!s || destroyed) return;
    s->Record(Name() + " show");
    // Showing before the load has finished is allowed: the wish is kept, and BannerShown turns
    // true once Tick marks the banner loaded.
    shown = true;
  }
  void Hide() override {
    auto s = st.lock();
    if (!s || destroyed) return;
    s->Record(Name() + " hide");
    shown = false;
  }
  void Destroy() override {
    auto s = st.lock();
    if (!s || destroyed) return;
    s->Record(Name() + " destroy");
    // The banner stays in the list until its last owner lets go, so the flag is what stops further
    // calls, loading and counting. A second Destroy is not logged.
    destroyed = true;
    shown = false;
  }
};

struct TestAdService::State::Interstitial : InterstitialAd, std::enable_shared_from_this<Interstitial> {
  std::weak_ptr<State> st;
  int id;
  std::string unit;
  bool loaded = false, destroyed = false;
  float loading = -1;
  std::function<void()> closed;
  ~Interstitial() override {
    if (auto s = st.lock())
      s->interstitials.erase(std::remove(s->interstitials.begin(), s->interstitials.end(), this),
                             s->interstitials.end());
  }
  std::string Name() const { return "interstitial#" + std::to_string(id); }
  void LoadAd(const AdRequest& r) override {
    auto s = st.lock();
    if (!s || destroyed) return;
    s->Record(Name() + " load " + Devices(r));
    loading = *s->loadDelay;
  }
  bool IsLoaded() const override { return loaded && !destroyed; }
  void Show() override {
    auto s = st.lock();
    if (!s || !IsLoaded()) return;
    if (s->showing) return;  // one full-screen ad at a time
    s->Record(Name() + " show");
    // Takes a share of the ad, so it lives on while on screen even if the caller drops its
    // pointer. This works only for ads made through make_shared, as CreateInterstitial does.
    s->showing = shared_from_this();
  }
  void Destroy() override {
    auto s = st.lock();
    if (!s || destroyed) return;
    s->Record(Name() + " destroy");
    destroyed = true;
    loaded = false;
  }
  void SubscribeClosed(std::function<void()> h) override { closed = std::move(h); }
  void UnsubscribeClosed() override { closed = nullptr; }
};

TestAdService::TestAdService(Engine* engine) : state_(std::make_shared<State>()) {
  state_->engine = engine;
  state_->loadDelay = &loadDelay;
  state_->failLoads = &failLoads;
}

TestAdService::~TestAdService() {
  // Releasing the shown ad while State is still alive lets its destructor lock State and leave the
  // list.
  state_->showing.reset();
  state_->engine = nullptr;
}

std::shared_ptr<BannerView> TestAdService::CreateBanner(const std::string& unit, AdSize, AdPosition) {
  auto b = std::make_shared<State::Banner>();
  b->st = state_;
  b->id = state_->next_id++;
  b->unit = unit;
  state_->banners.push_back(b.get());
  // Size and position are not used; the log text is fixed. Banners and interstitials draw ids from
  // one counter, so a banner made first is banner#1 and an interstitial after it is
  // interstitial#2.
  state_->Record(b->Name() + " create " + unit + " smart bottom");
  return b;
}

std::shared_ptr<InterstitialAd> TestAdService::CreateInterstitial(const std::string& unit) {
  auto a = std::make_shared<State::Interstitial>();
  a->st = state_;
  a->id = state_->next_id++;
  a->unit = unit;
  state_->interstitials.push_back(a.get());
  state_->Record(a->Name() + " create " + unit);
  return a;
}

void TestAdService::Tick(float dt) {
  // With a delay of 0.5 and ticks of 0.3, the countdown goes to 0.2, then to about -0.1, and the
  // ad is loaded on the second tick. While failLoads is set the subtraction is never reached, so
  // loads stay pending with their time unchanged and go on once it is cleared.
  for (auto* b : state_->banners)
    if (b->loading >= 0 && !b->destroyed && !failLoads && (b->loading -= dt) <= 0) {
      b->loading = -1;
      b->loaded = true;
      state_->Record(b->Name() + " loaded");
    }
  for (auto* a : state_->interstitials)
    if (a->loading >= 0 && !a->destroyed && !failLoads && (a->loading -= dt) <= 0) {
      a->loading = -1;
      a->loaded = true;
      state_->Record(a->Name() + " loaded");
    }
}

bool TestAdService::InterstitialShowing() const { return state_->showing != nullptr; }

void TestAdService::CloseInterstitial() {
  // Moving the ad out empties the slot before the handler runs, so the handler can already show
  // another ad, and the local pointer keeps this one alive until the end.
  auto ad = std::move(state_->showing);
  if (!ad) return;
  state_->Record(ad->Name() + " closed");
  // An ad is good for one showing; it needs a new LoadAd before Show works again.
  ad->loaded = false;
  // Calls a copy, so the handler may unsubscribe or replace itself while it is running.
  if (auto h = ad->closed) h();
}

bool TestAdService::BannerShown() const {
  for (auto* b : state_->banners)
    if (b->shown && b->loaded && !b->destroyed) return true;
  return false;
}

int TestAdService::liveInterstitials() const {
  int n = 0;
  for (auto* a : state_->interstitials) n += !a->destroyed;
  return n;
}

int TestAdService::liveBanners() const {
  int n = 0;
  for (auto* b : state_->banners) n += !b->destroyed;
  return n;
}

}  // namespace lumi
