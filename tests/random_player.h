// A seeded random player over the headless protocol. On every step it looks at the screen
// (`dump`) and presses one of the visible pressable buttons, types a name into a visible text
// field, presses the back key, or lets time run; a full-screen ad it closes. It knows no screen,
// button or field by name: whatever a scene shows is played, new screens included. Buttons it has
// pressed less often on a screen, and buttons that led to scenes it has seen less, are more
// likely, so that it gets deep into the game.
//
// When the game ends by itself (an exit button), the player notes the button, checks the exit,
// starts the game again on the same saves and avoids that button from then on.
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "reliability.h"

namespace lumi::testing {

struct MemorySample {
  int process;     // 0 for the first game process, 1 after the first restart ...
  int64_t frames;  // frames asked of this process so far
  long kib;        // resident memory
};

struct PlayerReport {
  int64_t frames = 0;  // frames asked of the game (taps and keys count two)
  int64_t steps = 0, taps = 0, refused = 0, typed = 0, escapes = 0, adsClosed = 0, waits = 0;
  int restarts = 0;
  std::map<std::string, int64_t> sceneSteps;  // steps taken on each scene
  std::map<std::string, int64_t> pressed;     // "scene|binding" → presses
  std::set<std::string> fields;               // "scene|path" of the text fields typed into
  std::set<std::string> endingButtons;        // bindings after which the game ended by itself
  std::vector<MemorySample> memory;
  std::vector<std::string> faults;  // anything that must not happen
  json lastPrefs;                   // `prefs` at the end
  double seconds = 0;
};

class RandomPlayer {
 public:
  struct Options {
    uint32_t seed = 1;
    int64_t frames = 5000;
    // When the game has ended by itself, play on (up to three times `frames` in all) until the
    // process running then has had this many frames, so that one process lives that long.
    int64_t processFrames = 0;
    int64_t sampleEvery = 600;      // frames between memory samples
    std::vector<std::string> args;  // for the game, besides --headless and --data-dir
  };

  RandomPlayer(Options o, std::string data_dir) : opt_(std::move(o)), data_dir_(std::move(data_dir)), rng_(opt_.seed) {}

  PlayerReport Play() {
    auto t0 = std::chrono::steady_clock::now();
    Start();
    int64_t next_sample = 0;
    auto more = [&] {
      if (report_.frames < opt_.frames) return true;
      return report_.frames - process_start_ < opt_.processFrames && report_.frames < 3 * opt_.frames;
    };
    while (more() && report_.faults.size() < 20) {
      if (report_.frames >= next_sample) {
        report_.memory.push_back({report_.restarts, report_.frames - process_start_, ResidentKiB(game_->pid())});
        next_sample = report_.frames + opt_.sampleEvery;
      }
      if (!Step()) break;
    }
    Finish();
    report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return report_;
  }

 private:
  void Start() {
    std::vector<std::string> args = opt_.args;
    args.push_back("--seed");
    args.push_back(std::to_string(rng_()));
    // AddressSanitizer keeps freed memory aside up to a quarantine (256 MiB by default) that
    // fills over many minutes; a small one is full within the first minute, so that what the
    // memory check sees afterwards is the game's own.
    game_ = sanitizers_.Start(args, data_dir_, "quarantine_size_mb=16");
    process_start_ = report_.frames;
  }

  void Fault(const std::string& what) { report_.faults.push_back(scene_ + ": " + what); }

  // The game stopped answering: it ended by itself (an exit button) or it died.
  bool Ended() {
    int code = game_->Wait();
    std::string reports = sanitizers_.Text();
    if (code != 0 || !reports.empty()) {
      Fault("the game stopped (exit " + std::to_string(code) + ") after " + last_ + "\n" + reports);
      return false;
    }
    if (!last_binding_.empty()) report_.endingButtons.insert(last_binding_);
    ++report_.restarts;
    Start();
    return true;
  }

  json Send(const std::string& line) {
    last_ = line.size() > 200 ? line.substr(0, 200) + "…" : line;
    if (trace_ && line != "dump") std::fprintf(stderr, "[%s] %s\n", scene_.c_str(), last_.c_str());
    return game_->Send(line);
  }

  // An answer that is neither ok nor an error the player expects (a covered or idle button).
  void Check(const json& a, const std::string& line) {
    if (IsOk(a)) return;
    if (a.is_object() && a.contains("error")) {
      const std::string e = a["error"].get<std::string>();
      if (e.find(" is covered by ") != std::string::npos ||
          e.find("is not a button that can be pressed now") != std::string::npos) {
        ++report_.refused;
        return;
      }
      Fault(line.substr(0, 200) + " answered " + e);
    }
  }

  int64_t Pick(const std::vector<int64_t>& weights_x1000) {
    int64_t total = 0;
    for (auto w : weights_x1000) total += w;
    int64_t r = static_cast<int64_t>(rng_() % static_cast<uint64_t>(total));
    for (std::size_t i = 0; i < weights_x1000.size(); ++i) {
      if (r < weights_x1000[i]) return static_cast<int64_t>(i);
      r -= weights_x1000[i];
    }
    return static_cast<int64_t>(weights_x1000.size()) - 1;
  }

  // How likely a button is pressed: less the more it was pressed on this very screen (the same
  // texts shown); and by how much less the scene it led to last time has been played than this
  // one, so that the player drifts towards the scenes it has seen least.
  int64_t Weight(const std::string& binding) const {
    const std::string key = scene_ + "|" + binding;
    auto p = seen_.find(state_ + "|" + binding);
    double w = 1000.0 / std::sqrt(1.0 + static_cast<double>(p == seen_.end() ? 0 : p->second));
    auto led = led_.find(key);
    if (led != led_.end() && led->second != scene_) {
      auto share = [&](const std::string& scene) {
        auto s = report_.sceneSteps.find(scene);
        return s == report_.sceneSteps.end() ? 0.0
                                             : static_cast<double>(s->second) / static_cast<double>(report_.steps);
      };
      const double to = share(led->second);
      const double ratio = to <= 0 ? 20.0 : share(scene_) / to;
      w *= std::clamp(ratio * ratio, 0.05, 20.0);
    }
    return std::max<int64_t>(1, static_cast<int64_t>(w));
  }

  bool Step() {
    ++report_.steps;
    json d = Send("dump");
    if (d.is_null()) return Ended();
    if (!d.is_object() || !d.contains("objects")) {
      Fault("dump is not a screen");
      return false;
    }
    scene_ = d["scene"].get<std::string>();
    ++report_.sceneSteps[scene_];
    // Where the last press led: another scene, or this one.
    if (!last_binding_.empty() && last_binding_ != "key escape") led_[pressed_on_ + "|" + last_binding_] = scene_;
    last_binding_.clear();

    if (d["ad_showing"].get<bool>()) {
      unsigned r = rng_() % 10;
      if (r < 6) {
        Check(Send("ad close"), "ad close");
        ++report_.adsClosed;
      } else if (r < 8) {
        Check(Send("key escape"), "key escape");
        report_.frames += 2;
      } else {
        Check(Send("frames 10"), "frames 10");
        report_.frames += 10;
      }
      return true;
    }

    // What is on the screen: pressable buttons and text (candidates for a text field).
    std::vector<std::pair<std::string, std::string>> buttons;  // path, binding
    std::vector<std::string> fields, unknown;
    std::size_t signature = std::hash<std::string>{}(scene_);
    for (const auto& o : d["objects"]) {
      if (!o["active"].get<bool>()) continue;
      const std::string path = o["path"].get<std::string>();
      signature = signature * 1000003u ^
                  std::hash<std::string>{}(path + "|" + (o["text"].is_string() ? o["text"].get<std::string>() : ""));
      if (o["binding"].is_string()) {
        const std::string b = o["binding"].get<std::string>();
        if (!b.empty() && !report_.endingButtons.count(b)) buttons.emplace_back(path, b);
      } else if (o["text"].is_string() && path.find(' ') == std::string::npos) {
        auto it = is_field_.find(scene_ + "|" + path);
        if (it == is_field_.end())
          unknown.push_back(path);
        else if (it->second)
          fields.push_back(path);
      }
    }

    state_ = std::to_string(signature);
    // Buttons found covered or idle on this very screen are not tried again on it.
    std::erase_if(buttons, [&](const auto& b) { return refused_.count(state_ + "|" + b.first) != 0; });
    // Text shown for the first time on a scene: which of it is a field is found out by typing.
    for (const auto& path : unknown) {
      json a = Send("type " + path + " " + RandomName(rng_));
      if (a.is_null()) return Ended();
      bool field = IsOk(a);
      if (!field && !(a.is_object() && a.value("error", "").find("is not a text field") != std::string::npos))
        Check(a, "type " + path);
      is_field_[scene_ + "|" + path] = field;
      if (field) {
        ++report_.typed;
        report_.fields.insert(scene_ + "|" + path);
        fields.push_back(path);
      }
    }
    unsigned r = rng_() % 100;
    if (r >= 62 && r < 76 && fields.empty()) r = 0;  // no field to type into: a press instead
    if (r < 62) {
      // A refused press (covered, or idle) costs no frame: another button is tried.
      while (!buttons.empty()) {
        std::vector<int64_t> w;
        for (auto& b : buttons) w.push_back(Weight(b.second));
        const std::size_t i = static_cast<std::size_t>(Pick(w));
        const auto [path, binding] = buttons[i];
        json a = Send("tap " + path);
        if (a.is_null()) return Ended();
        if (IsOk(a)) {
          report_.frames += 2;
          ++report_.taps;
          ++report_.pressed[scene_ + "|" + binding];
          ++seen_[state_ + "|" + binding];
          last_binding_ = binding;
          pressed_on_ = scene_;
          return true;
        }
        Check(a, "tap " + path);
        refused_.insert(state_ + "|" + path);
        buttons.erase(buttons.begin() + static_cast<std::ptrdiff_t>(i));
      }
      r = 100;  // nothing could be pressed: time runs instead
    }
    if (r < 76 && !fields.empty()) {
      const std::string path = fields[rng_() % fields.size()];
      json a = Send("type " + path + " " + RandomName(rng_));
      if (a.is_null()) return Ended();
      Check(a, "type " + path);
      ++report_.typed;
      return true;
    }
    if (r < 81) {
      json a = Send("key escape");
      report_.frames += 2;
      if (a.is_null()) return Ended();
      Check(a, "key escape");
      ++report_.escapes;
      last_binding_ = "key escape";
      return true;
    }
    static const int kWaits[] = {1, 2, 3, 5, 10, 20, 30, 60, 90, 120, 180, 300};
    const int n = kWaits[rng_() % std::size(kWaits)];
    json a = Send("frames " + std::to_string(n));
    report_.frames += n;
    ++report_.waits;
    if (a.is_null()) return Ended();
    Check(a, "frames");
    return true;
  }

  void Finish() {
    report_.memory.push_back({report_.restarts, report_.frames - process_start_, ResidentKiB(game_->pid())});
    report_.lastPrefs = Send("prefs");
    if (report_.lastPrefs.is_null()) {
      Fault("no answer to prefs at the end");
      return;
    }
    json q = Send("quit");
    int code = game_->Wait();
    if (!IsOk(q) || code != 0) Fault("quit answered " + q.dump() + ", exit " + std::to_string(code));
    std::string reports = sanitizers_.Text();
    if (!reports.empty()) Fault("sanitizer reports:\n" + reports);
  }

  Options opt_;
  std::string data_dir_;
  std::mt19937 rng_;
  SanitizerReports sanitizers_;
  std::unique_ptr<ProtocolClient> game_;
  PlayerReport report_;
  int64_t process_start_ = 0;
  std::string scene_, last_, last_binding_;
  bool trace_ = std::getenv("LUMICEL_PLAYER_TRACE") != nullptr;  // every command on standard error
  std::map<std::string, bool> is_field_;                         // "scene|path" → whether it takes text
  std::map<std::string, std::string> led_;                       // "scene|binding" → the scene its last press led to
  std::string pressed_on_;
  std::string state_;                    // what the screen shows, as a signature
  std::map<std::string, int64_t> seen_;  // "state|binding" → presses
  std::set<std::string> refused_;        // "state|path" of buttons found covered or idle
};

}  // namespace lumi::testing
