// Lists that the pointer scrolls. A component that shows a long list a part at a time (lines or
// pages) says where its lists are and how they move; the input router then moves them with the
// wheel over them and with a press dragged across them, a step at a time, and a drag never counts
// as a press on what it started on.
#pragma once
#include <functional>
#include <vector>

#include "app/object.h"

namespace lumi {

struct ScrollArea {
  const GameObject* area = nullptr;  // its rect catches the wheel and the drags
  float step = 60;                   // canvas units a drag goes for one step
  int wheelSteps = 1;                // steps a notch of the wheel moves
  // Moves the list by `steps` (positive: towards its end, as the finger pushes it up); returns
  // whether it moved.
  std::function<bool(int steps)> scroll;
};

// The object itself or its nearest ancestor whose rect has a size: a group of a list's parts with
// no rect of its own lies in its parent's.
const GameObject* SizedAncestor(const GameObject* o);

class Scrollable {
 public:
  virtual ~Scrollable() = default;
  // The lists this component shows now (none while they are hidden).
  virtual void ScrollAreas(std::vector<ScrollArea>& out) = 0;
};

}  // namespace lumi
