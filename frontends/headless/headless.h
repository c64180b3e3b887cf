// The headless front-end: one command per line on standard input, one JSON line per command.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>

#include "app/engine.h"

namespace lumi {

// Draws the current frame into a PNG (supplied by the window front-end when built with it).
using ShotFunction = std::function<bool(Engine&, const std::string& file, std::string& error)>;

class HeadlessBackend : public PlatformBackend {
 public:
  Reachability CheckReachability() override { return Reachability::ViaLocalAreaNetwork; }
  bool Share(const ShareMessage&) override { return true; }
};

class HeadlessSession {
 public:
  HeadlessSession(Engine& engine, ShotFunction shot = nullptr) : engine_(engine), shot_(std::move(shot)) {}
  // Runs one command line and returns its one-line JSON answer. Sets `quit` on "quit".
  std::string Execute(const std::string& line, bool& quit);
  // Reads commands until end of input or "quit".
  int Run(std::istream& in, std::ostream& out);

  // The object a target names, or null with an error.
  GameObject* Resolve(const std::string& target, std::string& error);
  std::string Dump();
  std::string Prefs();

 private:
  void RunFrames(int n);
  Engine& engine_;
  ShotFunction shot_;
};

}  // namespace lumi
