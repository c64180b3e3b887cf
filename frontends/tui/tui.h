// The terminal front-end: after each change the player can act on it prints the scene's name, the
// texts on screen in reading order (narration and who speaks marked), the text fields and the
// buttons that can be pressed, numbered, wrapped to the terminal's width. The player types a number
// to press, a number and text to fill a field, an empty line for the next-step button, `b` or
// Escape for the back key, `q` to quit. Frames run in real time meanwhile; a line typed is read
// once the screen it answers has been printed, so a script of lines plays the game.
#pragma once
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine.h"

namespace lumi {

// What the terminal shows of the current frame.
struct TerminalScreen {
  struct Entry {
    GameObject* object = nullptr;  // null: the full-screen ad's close control
    bool field = false;
    std::string text;     // a button's caption, or a field's text (placeholder in parentheses)
    bool next = false;    // the next-step button: what an empty line presses
    std::string heading;  // a text read right before it (the label beside its row), or ""
  };
  std::string scene;
  std::vector<std::string> texts;  // visible texts in reading order, each with its marker
                                   // (a heading beside a row of entries goes with them instead)
  std::vector<Entry> entries;      // numbered from 1: the fields, then the buttons
  std::string story;               // the date's narration and speech on screen
  std::string narration, talk;     // the texts of the narration box and of the speech bubble
  bool narration_first = false;    // the narration box is read before the bubble
  bool banner = false;             // the ad banner is shown
  bool interstitial = false;       // the full-screen ad covers the game
  bool popup = false;              // the back key closes something (a popup or the exit dialog)
  bool clip = false;               // a clip is playing

  // What the player can act on: the numbered entries.
  std::string Actionable() const;
  // The printable screen, wrapped to `width` columns (every text has its control characters
  // escaped).
  std::string Format(int width = 80) const;
  // The line of keys under the screen.
  std::string Hint(int width = 80) const;
};

constexpr const char* kNarrationMarker = "[나레이션] ";
constexpr const char* kPartnerName = "상대";  // the partner's mark while the partner has no name
constexpr const char* kClipText = "[영상] 영상이 재생되고 있어요";

// The screen as it is now. Of the narration box and the speech bubble, what stayed since
// `previous` is read before what is new (a question before its answer); when both are new the
// bubble is read first (it stands above), unless the narration repeats the answer the player just
// chose (`answered`: the player's words come before the reply).
TerminalScreen ReadScreen(Engine& engine, const TerminalScreen* previous = nullptr, std::string_view answered = {});

// Whether `now` is only the date screen `shown` emptied on its way to the next place: no story
// left and nothing new to press (a popup over the story brings buttons of its own).
bool InBetween(const TerminalScreen& now, const TerminalScreen& shown);

// Columns a text takes in a terminal: wide (Hangul, most symbols of East Asian width) count two,
// combining marks none.
int DisplayWidth(std::string_view text);
// Lines of at most `width` columns: `first` before the first line, `rest` (the hanging indent)
// before the others; breaks between words where possible, and inside a word only when it holds
// wide letters (a long address stays whole). Each line of `text` starts a new line.
std::vector<std::string> Wrap(std::string_view text, int width, std::string_view first, std::string_view rest);

int RunTerminal(Engine& engine, std::istream& in, std::ostream& out);

}  // namespace lumi
