// What a screen shows to someone who does not see it: the texts that are not hidden, the buttons
// a press at their middle would reach (with their captions and badges) and, when asked for, the
// text fields; whether a popup or a dialog is on top, which texts are the story's narration box and
// speech bubble, and who says the bubble's line. The terminal prints a reading; the page mirrors it
// for screen readers. Each words it in its own way and puts it in reading order with
// `SortForReading`.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/object.h"

namespace lumi {

class Engine;

// What only the game knows of its screens. The narration box and the speech bubble of its story
// screens, as their scene data names them: found by the controller field that shows them (a
// reference ending in ".NAME") or by their own or their parent's name; an empty one matches nothing.
struct ReadingRoles {
  std::string narration;
  std::string talk;
  // Who says a line of the speech bubble ("" when the game cannot tell).
  std::function<std::string(Engine&, std::string_view line)> speaker;
  // Whether a dialog of the game's own that the back key closes is open (besides popups with a
  // close button).
  std::function<bool(Engine&)> dialogOpen;
};

// The roles every reading starts with: the game sets them once, as it registers its controllers
// (before main); without a game nothing is a story's part and no dialog is open.
const ReadingRoles& GameReadingRoles();
bool SetGameReadingRoles(ReadingRoles roles);

enum class StoryRole { None, Narration, Talk };

// Where a thing lies for reading order, in a frame whose y grows downward (the top is the least y).
struct ReadingPlace {
  float top = 0, left = 0, bottom = 0, right = 0;
};

// How a place is found: from an object's frame and the part of its rect that is drawn. The default
// is the canvas's bounding box of the rect, turned upside down.
using PlaceFunction = std::function<ReadingPlace(const WorldFrame& frame, Vec2 min, Vec2 size)>;
ReadingPlace CanvasPlace(const WorldFrame& frame, Vec2 min, Vec2 size);

// Reading order: top to bottom; things side by side form a row, read left to right. A thing joins
// the row of the first one when its top is less than `rowGap` below that one's, or (with
// `middleJoins`) when its middle lies within that one's height and it is less than twice as tall
// (a big number between two small words).
struct ReadingOrder {
  float rowGap = 24;
  bool middleJoins = true;
};

struct ScreenReading {
  struct Text {
    const GameObject* object = nullptr;
    std::size_t item = 0;  // its place in the draw list
    StoryRole role = StoryRole::None;
    std::string text;
    ReadingPlace place;
    std::string speaker;  // of a bubble line, when asked for ("" when the game cannot tell)
  };
  struct Control {
    GameObject* object = nullptr;
    bool field = false;   // a text field (else a button)
    bool next = false;    // the next-step button (what Enter presses)
    std::string caption;  // a button's labels, else its caption, else its name; badges after it
    WorldFrame frame;     // the object's rect on the canvas
    ReadingPlace place;
  };
  bool interstitial = false;             // the full-screen ad covers the game: nothing else is read
  bool popup = false;                    // a popup with a close button is on top
  bool dialog = false;                   // a dialog of the game's own is open
  std::vector<Text> texts;               // in draw order
  std::vector<Control> fields, buttons;  // in scene order

  // The last text of a role in draw order (what the box or bubble says now), or null.
  const Text* Last(StoryRole role) const;
};

struct ReadingOptions {
  bool fields = false;  // list the text fields (else an object with a field is left out)
  // Leave out a label beside an icon button (of the same parent) that only repeats its caption.
  bool siblingCaptions = false;
  bool speakers = false;  // name who says each bubble line
  PlaceFunction place = CanvasPlace;
};

class ScreenReader {
 public:
  // The screen as it is now. Remembers which objects are the story's parts as long as the scene
  // and its roots stay the same.
  ScreenReading Read(Engine& engine, const ReadingOptions& options = {});

 private:
  void RefreshRoles(Engine& engine);
  StoryRole RoleOf(const GameObject* o) const;
  std::set<const GameObject*> narration_, talk_;
  const void* engine_ = nullptr;
  const void* first_root_ = nullptr;
  std::size_t roots_ = 0;
  std::string scene_;
};

// Puts the texts of side-by-side columns (sibling panels standing level with each other, each
// holding two texts or more, as two lists beside each other) a column at a time, left column
// first, where row by row they would alternate between the columns. Other texts keep their places.
void ReadColumnsWhole(std::vector<ScreenReading::Text>& texts);

// Sorts into reading order things that have a `place`.
template <typename T>
void SortForReading(std::vector<T>& v, const ReadingOrder& order = {}) {
  std::stable_sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.place.top < b.place.top; });
  for (std::size_t i = 0; i < v.size();) {
    const ReadingPlace& head = v[i].place;
    std::size_t j = i + 1;
    auto sameRow = [&](const ReadingPlace& p) {
      if (p.top - head.top < order.rowGap) return true;
      if (!order.middleJoins) return false;
      float middle = (p.top + p.bottom) / 2;
      return middle >= head.top && middle <= head.bottom && p.bottom - p.top < 2 * (head.bottom - head.top);
    };
    while (j < v.size() && sameRow(v[j].place)) ++j;
    std::stable_sort(v.begin() + static_cast<std::ptrdiff_t>(i), v.begin() + static_cast<std::ptrdiff_t>(j),
                     [](const T& a, const T& b) { return a.place.left < b.place.left; });
    i = j;
  }
}

// The control each text labels, found by rows: a text at the head of a row whose other things are
// all controls (a heading beside its buttons) labels the first of them, the control nearest to its
// right; it is then best read right before that control. A row is what lies within `rowGap` of the
// text's top; a control that stands level with any part of the text and begins left of it (a corner
// button) means the text heads no row. Texts of the story's parts label nothing. One index into
// `controls` per text, or `npos`.
template <typename T, typename C>
std::vector<std::size_t> RowLabels(const std::vector<T>& texts, const std::vector<C>& controls, float rowGap = 24) {
  constexpr std::size_t none = static_cast<std::size_t>(-1);
  std::vector<std::size_t> labels(texts.size(), none);
  auto inRow = [&](const ReadingPlace& head, const ReadingPlace& p) { return std::abs(p.top - head.top) < rowGap; };
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const ReadingPlace& head = texts[i].place;
    if (texts[i].role != StoryRole::None) continue;
    bool alone = true;
    for (std::size_t j = 0; j < texts.size() && alone; ++j)
      if (j != i && inRow(head, texts[j].place)) alone = false;
    if (!alone) continue;
    std::size_t first = none;
    for (std::size_t c = 0; c < controls.size(); ++c) {
      const ReadingPlace& p = controls[c].place;
      if (p.left < head.left && p.top < head.bottom && p.bottom > head.top) {  // a control before it
        first = none;
        break;
      }
      if (inRow(head, p) && p.left >= head.left && (first == none || p.left < controls[first].place.left)) first = c;
    }
    labels[i] = first;
  }
  return labels;
}

}  // namespace lumi
