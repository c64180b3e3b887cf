// The terminal front-end: after each visible change it prints the scene's name, the texts on
// screen in reading order (narration and the partner's lines marked), the text fields and the
// buttons that can be pressed, numbered. The player types a number to press, a number and text
// to fill a field, `b` for the back key, `q` to quit. Frames run in real time meanwhile.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "app/engine.h"

namespace lumi {

// What the terminal shows of the current frame.
struct TerminalScreen {
  struct Entry {
    GameObject* object = nullptr;  // null: the full-screen ad's close control
    bool field = false;
    std::string text;  // a button's caption, or a field's text (placeholder in parentheses)
  };
  std::string scene;
  std::vector<std::string> texts;  // visible texts in reading order, each with its marker
  std::vector<Entry> entries;      // numbered from 1: the fields, then the buttons
  bool banner = false;             // the ad banner is shown
  bool interstitial = false;       // the full-screen ad covers the game

  // The printable screen (every text has its control characters escaped).
  std::string Format() const;
};

constexpr const char* kNarrationMarker = "[나레이션] ";
constexpr const char* kPartnerMarker = "[상대] ";

TerminalScreen ReadScreen(Engine& engine);

int RunTerminal(Engine& engine, std::istream& in, std::ostream& out);

}  // namespace lumi
