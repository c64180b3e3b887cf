// Keyboard play, the same in the window, the browser and under test: Enter or Space press the
// screen's next-step button, 1 to 6 the buttons of an open choice panel, Tab and Shift+Tab move a
// visible focus through the buttons a press could reach (in reading order), and Enter or Space
// then press the focused one. Escape is the game's own back key and is left to it; what it closes
// first is `PopupCloseButton`.
//
// Which button is the next-step button is scene data: a button named "NextButton" or tagged
// "다음버튼" (the main button of a screen or popup). Choice buttons are tagged "문제버튼" and
// numbered by the end of their name ("Button1", "Choice2"). A shortcut only acts on a button that
// is active, interactable and not covered (a popup's backdrop takes presses): what a tap at its
// middle would reach. It queues the click, which selects the button first as a press does.
#pragma once
#include <string_view>
#include <vector>

namespace lumi {

class Engine;
class GameObject;

class KeyboardPlay {
 public:
  static constexpr std::string_view kNextTag = "다음버튼";
  static constexpr std::string_view kChoiceTag = "문제버튼";
  static constexpr int kChoiceKeys = 6;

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
  static GameObject* NextStepButton(const Engine& engine);
  // The reachable choice button numbered n (1 to 6), or null.
  static GameObject* ChoiceButton(const Engine& engine, int n);
  // What the back key closes before anything else, as a phone's back key does: the close button
  // (named "CloseButton") of the topmost open popup that a press could reach, or null.
  static GameObject* PopupCloseButton(const Engine& engine);

 private:
  void MoveFocus(Engine& engine, bool backwards);
  GameObject* focus_ = nullptr;
};

}  // namespace lumi
