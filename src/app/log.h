// The debug log: plain lines kept in a bounded in-memory ring, echoed to standard
// error in developer mode (rate-limited, with a note of what was dropped).
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace lumi {

class DebugLog {
 public:
  static constexpr std::size_t kRingSize = 2000;

  void Write(std::string line);
  const std::deque<std::string>& Ring() const { return ring_; }
  std::size_t Dropped() const { return dropped_; }
  void SetEcho(bool on) { echo_ = on; }
  // Called once a frame so the echo can be limited per second of play.
  void OnFrame(double now);

 private:
  std::deque<std::string> ring_;
  std::size_t dropped_ = 0;
  bool echo_ = false;
  double window_start_ = 0;
  int echoed_in_window_ = 0;
  std::size_t echo_dropped_ = 0;
};

// The game's own debug call.
namespace Debug {
void Log(const std::string& line);
}

}  // namespace lumi
