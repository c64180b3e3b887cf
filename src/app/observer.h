// What the engine tells those who watch it: the sounds it plays, its log lines, the addresses it
// opens, the shares, the ad calls, the scenes it loads and the notices it gives. Nothing in the
// engine depends on being watched; the headless front-end attaches one to report these in its
// dump, and tests attach one to look at them.
#pragma once
#include <string>

#include "app/platform.h"

namespace lumi {

class Engine;

struct SoundRecord {
  std::string clip;
  float volume;
};

class EngineObserver {
 public:
  EngineObserver() = default;
  EngineObserver(const EngineObserver&) = delete;
  EngineObserver& operator=(const EngineObserver&) = delete;
  // Detaches itself from the engine it watches, if that one is still alive.
  virtual ~EngineObserver();

  virtual void OnSound(const SoundRecord&) {}
  virtual void OnLog(const std::string&) {}
  virtual void OnOpenUrl(const std::string&) {}
  virtual void OnShare(const ShareMessage&) {}
  virtual void OnAdCall(const std::string&) {}
  virtual void OnSceneLoad(const std::string&) {}
  virtual void OnNotice(const std::string&) {}

  // The engine it is attached to, or null (kept by the engine).
  Engine* observed() const { return observed_; }

 private:
  friend class Engine;
  Engine* observed_ = nullptr;
};

}  // namespace lumi
