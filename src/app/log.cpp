/*
 * Keeps the latest lines in a ring and echoes them to stderr up to a limit per time window, which
 * OnFrame closes after at least a second.
 */
#include "app/log.h"

#include <cstdio>

#include "app/engine.h"
#include "app/text.h"

namespace lumi {

namespace {
constexpr int kEchoPerSecond = 200;
}

void DebugLog::Write(std::string line) {
  if (ring_.size() >= kRingSize) {
    ring_.pop_front();
    ++dropped_;
  }
  if (echo_) {
    if (echoed_in_window_ < kEchoPerSecond) {
      ++echoed_in_window_;
      // Escaping applies to the echo alone; the ring stores the line as given.
      std::fprintf(stderr, "%s\n", text::EscapeForTerminal(line).c_str());
    } else {
      ++echo_dropped_;
    }
  }
  ring_.push_back(std::move(line));
}

void DebugLog::OnFrame(double now) {
  if (now - window_start_ < 1.0) return;
  if (echo_ && echo_dropped_ > 0) std::fprintf(stderr, "(log: %zu lines not echoed)\n", echo_dropped_);
  echo_dropped_ = 0;
  echoed_in_window_ = 0;
  window_start_ = now;
}

namespace Debug {
void Log(const std::string& line) {
  // With no current engine the line is discarded.
  if (Engine* e = Engine::Current()) {
    e->log().Write(line);
    e->RecordLog(line);
  }
}
}  // namespace Debug

}  // namespace lumi
