// One way from a front-end's input to the engine, whatever the platform: presses and releases at
// canvas points (a press on the full-screen ad reaches only its close control), the keyboard by
// the engine's key names (the developer key only in developer mode; while a text field has the
// keyboard, the typing keys edit it instead of playing the game), the text field that has the
// keyboard (typed text, the input method's composition, backspace), and the wheel and drags that
// scroll the lists (app/scroll.h). Each front-end translates its own events and calls this.
//
// The field with the keyboard is held by its id, not its address: a field that is destroyed,
// hidden or no longer a field loses the keyboard at the end of the frame (`AfterFrame`).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/render.h"
#include "app/scroll.h"

namespace lumi {

class Engine;

class InputRouter {
 public:
  // Canvas units a press may move before it is a drag rather than a press.
  static constexpr float kDragSlop = 24;

  explicit InputRouter(Engine& engine) : engine_(engine) {}

  // Told whenever the field with the keyboard changes (null: none has it), so the front-end can
  // start or stop its platform's text input.
  void OnFocusChange(std::function<void(GameObject* field)> fn) { on_focus_ = std::move(fn); }

  // --- the pointer, at canvas points (y up)
  // The pointer goes down; returns whether it landed on a text field, which then has the keyboard
  // (a press elsewhere commits the field's composition and takes the keyboard from it).
  bool Press(Vec2 p);
  // The pointer moved; with a press held over a list, far enough, it scrolls the list and the
  // press no longer counts.
  void Move(Vec2 p);
  // The pointer goes up: clicks what it went down on, unless it was dragged.
  void Release(Vec2 p);
  // The press is given up (the platform took the pointer): nothing is clicked.
  void Cancel();
  // The wheel turned over a point by `notches` (positive: down, towards the list's end; a
  // fraction from a touchpad adds up).
  void Wheel(Vec2 p, float notches);

  // --- keys, by the engine's names ("escape", "return", "tab", "shift", "backspace", "f12",
  // "1".."9", ...; "" is ignored). A key held down again (auto-repeat) is ignored.
  void Key(std::string_view name, bool down);

  // --- the field with the keyboard
  GameObject* Focused() const;
  // Its box on the screen, in pixels (nothing without a focused field).
  std::optional<ScreenQuad> FocusQuad() const;
  void Type(std::string_view committed);
  void Compose(std::string_view pending);
  // The whole text from a platform field that edits it itself; returns what the field keeps.
  std::string Replace(std::string_view whole);
  // Takes the keyboard from the field, committing its composition or dropping it.
  void Unfocus(bool commit);
  // After each frame of the engine: a field that is gone, hidden or no longer a field loses the
  // keyboard (its composition is dropped). Returns whether it did.
  bool AfterFrame();

 private:
  struct Held {  // a list the pointer went down on
    uint64_t owner = 0, area = 0;
    ScrollArea list;
  };
  void Focus(GameObject* field);
  std::optional<Held> ListAt(Vec2 p) const;
  bool Scroll(Held& held, int steps) const;

  Engine& engine_;
  std::function<void(GameObject*)> on_focus_;
  uint64_t focused_ = 0;  // the id of the field with the keyboard, 0 for none
  std::set<std::string, std::less<>> held_keys_;

  // The press in progress and the list under it.
  bool down_ = false, dragging_ = false;
  Vec2 start_;
  int dragged_steps_ = 0;
  std::optional<Held> drag_list_;
  // The wheel's fraction of a step over the list last turned.
  std::optional<Held> wheel_list_;
  float wheel_left_ = 0;
};

}  // namespace lumi
