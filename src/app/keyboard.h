// Keyboard play, the same in the window, the browser and under test: Enter or Space press the
// screen's next-step button, 1 to 9 the buttons of an open choice panel (as many as it has), Tab
// and Shift+Tab move a visible focus through the buttons a press could reach (in reading order),
// the arrows move it to the nearest such button that way, and Enter or Space then press the focused
// one. Escape is the game's own back key and is left to it; what it closes first is
// `PopupCloseButton`.
//
// Which buttons these are is the game's to say (KeyboardRoles): the next-step button by its name
// or its tag (the main button of a screen or popup), the choice buttons by their tag, numbered by
// the end of their name ("Button1", "Choice2"). A shortcut only acts on a button that is active,
// interactable and not covered (a popup's backdrop takes presses): what a tap at its middle would
// reach. It queues the click, which selects the button first as a press does.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core.h"

namespace lumi {

class Engine;
class GameObject;

// The key names the engine takes (what every front-end sends): "escape", "return", "space",
// "tab", "shift", "shift+tab", "backspace", "f12", the digits "1" to "9", the arrows "left",
// "right", "up", "down", and "pageup", "ctrl", "a" and "s" (the date's back, skip and auto).
bool IsKeyName(std::string_view name);
// The same names, comma-separated, for a message.
std::string KeyNameList();

// The roles the game gives its buttons, as scene data names them. An empty one matches nothing.
struct KeyboardRoles {
  std::string nextName;   // the next-step button's name
  std::string nextTag;    // or its tag
  std::string choiceTag;  // the choice buttons' tag
  std::string closeName;  // the close button of a popup
  // A press on an object with this tag (or inside one) — a reading screen's text box or picture —
  // presses the next-step button when one was reachable as the press went down.
  std::string goOnTag;
};

// The roles every engine starts with: the game sets them once, as it registers its controllers
// (before main); an engine without a game has none, and only Tab moves the focus.
const KeyboardRoles& GameKeyboardRoles();
bool SetGameKeyboardRoles(KeyboardRoles roles);

class KeyboardPlay {
 public:
  static constexpr int kChoiceKeys = 9;

  KeyboardPlay() : roles_(GameKeyboardRoles()) {}
  const KeyboardRoles& roles() const { return roles_; }
  void SetRoles(KeyboardRoles roles) { roles_ = std::move(roles); }

  // Once a frame, after the frame's input has been applied: acts on the keys that went down.
  void OnFrame(Engine& engine);
  // The button that has the keyboard focus (drawn with a ring), or null.
  GameObject* focus() const { return focus_; }
  void Forget(const GameObject* obj) {
    if (focus_ == obj) focus_ = nullptr;
  }

  // Whether a press at the middle of the button would reach it now.
  static bool Reachable(const Engine& engine, const GameObject& button);
  // The buttons a press could reach, in reading order: rows from the top, left to right.
  static std::vector<GameObject*> ReachableButtons(const Engine& engine);
  // What Enter presses when nothing has the focus: the topmost reachable next-step button.
  GameObject* NextStepButton(const Engine& engine) const;
  // The reachable choice button numbered n (1 to 9), or null.
  GameObject* ChoiceButton(const Engine& engine, int n) const;
  // What the back key closes before anything else, as a phone's back key does: the close button
  // (named by the roles' `closeName`) of the topmost open popup that a press could reach, or null.
  static GameObject* PopupCloseButton(const Engine& engine);

 private:
  void MoveFocus(Engine& engine, bool backwards);
  void MoveFocusToward(Engine& engine, Vec2 way);
  KeyboardRoles roles_;
  GameObject* focus_ = nullptr;
};

}  // namespace lumi
