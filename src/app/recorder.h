// Bounded lists of what happened since they were last taken (the headless dump, tests).
#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/observer.h"

namespace lumi {

template <typename T>
class Recorder {
 public:
  explicit Recorder(std::size_t limit = 5000) : limit_(limit) {}
  void Add(T v) {
    if (items_.size() < limit_)
      items_.push_back(std::move(v));
    else
      ++dropped_;
  }
  // Returns what was recorded and how much was dropped, and starts afresh.
  std::pair<std::vector<T>, std::size_t> Take() {
    auto out = std::make_pair(std::move(items_), dropped_);
    items_.clear();
    dropped_ = 0;
    return out;
  }
  const std::vector<T>& Items() const { return items_; }
  // Takes over what another holds (dropped counts included), as if it had been recorded here.
  void TakeOver(Recorder& from) {
    auto [items, dropped] = from.Take();
    for (auto& v : items) Add(std::move(v));
    dropped_ += dropped;
  }

 private:
  std::vector<T> items_;
  std::size_t limit_;
  std::size_t dropped_ = 0;
};

// An observer that keeps everything the engine tells it, each kind in a bounded list.
class Recording : public EngineObserver {
 public:
  Recorder<SoundRecord> sounds;
  Recorder<std::string> logs;
  Recorder<std::string> urls;
  Recorder<ShareMessage> shares;
  Recorder<std::string> adCalls;
  Recorder<std::string> loads;
  Recorder<std::string> notices;

  void OnSound(const SoundRecord& s) override { sounds.Add(s); }
  void OnLog(const std::string& l) override { logs.Add(l); }
  void OnOpenUrl(const std::string& u) override { urls.Add(u); }
  void OnShare(const ShareMessage& m) override { shares.Add(m); }
  void OnAdCall(const std::string& c) override { adCalls.Add(c); }
  void OnSceneLoad(const std::string& s) override { loads.Add(s); }
  void OnNotice(const std::string& n) override { notices.Add(n); }

  void TakeOver(Recording& from) {
    sounds.TakeOver(from.sounds);
    logs.TakeOver(from.logs);
    urls.TakeOver(from.urls);
    shares.TakeOver(from.shares);
    adCalls.TakeOver(from.adCalls);
    loads.TakeOver(from.loads);
    notices.TakeOver(from.notices);
  }
};

}  // namespace lumi
