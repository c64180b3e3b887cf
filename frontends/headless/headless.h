// The headless front-end: one command per line on standard input, one JSON line per command.
#pragma once
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>

#include "app/engine.h"
#include "headless/inspect.h"

namespace lumi {

// Draws the current frame into a PNG (supplied by the window front-end when built with it).
using ShotFunction = std::function<bool(Engine&, const std::string& file, std::string& error)>;

class HeadlessBackend : public PlatformBackend {
 public:
  Reachability CheckReachability() override { return Reachability::ViaLocalAreaNetwork; }
  ShareOutcome Share(const ShareMessage&) override { return ShareOutcome::Copied; }
};

// Reads commands a line at a time in bounded chunks: a line longer than kMaxLine is reported as
// such and skipped without being held whole, and the next line is read as usual.
class LineReader {
 public:
  static constexpr std::size_t kMaxLine = std::size_t{1} << 20;
  static constexpr std::size_t kChunk = std::size_t{1} << 16;
  explicit LineReader(std::istream& in, std::size_t max = kMaxLine) : in_(in), max_(max) {}
  // The next line without its newline; false at the end of input. `too_long` leaves `line` empty.
  bool Next(std::string& line, bool& too_long);

 private:
  std::istream& in_;
  std::size_t max_;
};

class HeadlessSession {
 public:
  HeadlessSession(Engine& engine, ShotFunction shot = nullptr)
      : engine_(engine), shot_(std::move(shot)), inspector_(engine) {}
  // Runs one command line and returns its one-line JSON answer. Sets `quit` on "quit".
  std::string Execute(const std::string& line, bool& quit);
  // Reads commands until end of input or "quit".
  int Run(std::istream& in, std::ostream& out);

  // The object a target names, or null with an error; the `dump` and `prefs` answers.
  GameObject* Resolve(const std::string& target, std::string& error) { return inspector_.Resolve(target, error); }
  std::string Dump() { return inspector_.Dump(); }
  std::string Prefs() { return inspector_.Prefs(); }

 private:
  void RunFrames(int n);
  bool Shoot(const std::string& file, std::string& error);
  Engine& engine_;
  ShotFunction shot_;
  Inspector inspector_;
};

}  // namespace lumi
