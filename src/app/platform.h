// What the game asks of the device it runs on. Each front-end supplies a backend; the engine
// wraps it with the policies that hold everywhere (address rule, overrides, recorders).
#pragma once
#include <string>

#include "app/platform_services.h"

namespace lumi {

struct ShareMessage {
  std::string subject, title, text;
  std::string card;  // the saved result card's path ("" for none)
  // What a share sheet sends: the subject line, then the text (the subject once only). A
  // subject that ends in a space runs on into the text; any other is a line of its own.
  std::string Whole() const {
    if (subject.empty() || text.find(subject) != std::string::npos) return text;
    if (text.empty()) return subject;
    return subject + (subject.back() == ' ' ? "" : "\n") + text;
  }
};

enum class ShareOutcome { Failed, Copied, Sheet };

class AudioOut;

class PlatformBackend {
 public:
  virtual ~PlatformBackend() = default;
  virtual Reachability CheckReachability();  // real check of the network interfaces
  virtual LocalDate Today();                 // the local calendar date
  virtual void OpenUrl(const std::string& url) { (void)url; }
  // Where the message went: the clipboard, the system's share sheet (which says what became of
  // it by itself), or nowhere.
  virtual ShareOutcome Share(const ShareMessage& m) {
    (void)m;
    return ShareOutcome::Failed;
  }
  virtual void Quit() {}
  // A short message the player sees (a toast in the window, a line in the terminal).
  virtual void Notice(const std::string& text) { (void)text; }
  virtual AudioOut* Audio() { return nullptr; }
  // The full screen, where the device lets the game take it: whether it may, whether it has it,
  // and the switch (the window remembers it; a browser asks for it and may refuse).
  virtual bool CanFullscreen() { return false; }
  virtual bool IsFullscreen() { return false; }
  virtual void SetFullscreen(bool on) { (void)on; }
};

bool ParseDate(const std::string& text, LocalDate& out);

}  // namespace lumi
