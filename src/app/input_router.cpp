/*
 * Turns raw pointer, wheel, key and text input into engine events, list scrolling and edits of the
 * focused text field. A press goes to the engine at once and may also pick up a list; movement
 * then either stays a press or becomes a drag, which gives up the click. Lists and the focused
 * field are remembered by object id across frames and looked up again before use. AfterFrame drops
 * a focus whose field has gone, so it belongs after the engine's frame.
 */
#include "app/input_router.h"

#include <cmath>

#include "app/ad_sdk.h"
#include "app/engine.h"
#include "app/text_field.h"

namespace lumi {

namespace {

// An object counts as within itself; a null `o` is within nothing.
bool Within(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

}  // namespace

// The search starts at `o` itself and needs both sides above zero; null when no object up the
// chain has such a size.
const GameObject* SizedAncestor(const GameObject* o) {
  for (; o; o = o->parent()) {
    WorldFrame f = ComputeWorldFrame(*o);
    if (f.size.x > 0 && f.size.y > 0) return o;
  }
  return nullptr;
}

// ---------------------------------------------------------------- the pointer

bool InputRouter::Press(Vec2 p) {
  // Cleared before the ad check, so moves that follow a press on an ad find nothing to drag.
  down_ = dragging_ = false;
  drag_list_.reset();
  if (engine_.ads().InterstitialShowing()) {
    // The full-screen ad takes every press; only its close control does something.
    if (HitsAdClose(engine_, p)) engine_.ads().CloseInterstitial();
    return false;
  }
  GameObject* target = engine_.HitTest(p);
  engine_.PointerDown(target);
  down_ = true;
  start_ = p;
  dragged_steps_ = 0;
  drag_list_ = ListAt(p);
  if (target && target->input) {
    Focus(target);
    return true;
  }
  // A press anywhere but on an input commits the text being edited.
  if (Focused()) Unfocus(true);
  return false;
}

void InputRouter::Move(Vec2 p) {
  if (!down_ || !drag_list_) return;
  float along = p.y - start_.y;  // the finger pushing the list up shows what follows
  if (!dragging_) {
    if (std::fabs(along) < kDragSlop) return;
    dragging_ = true;
    engine_.PointerUp(nullptr);  // a drag is no press on what it started on
  }
  // Steps count from the start of the press, not from the last move: with a step of 40, a travel
  // of 100 gives 2, and going back to 30 gives 0, which scrolls by -2. The floor of 1 keeps a zero
  // step from dividing.
  int steps = static_cast<int>(along / std::max(drag_list_->list.step, 1.0f));
  // The count advances only when the scroll is accepted, so a refused one is tried again on the
  // next move.
  if (steps != dragged_steps_ && Scroll(*drag_list_, steps - dragged_steps_)) dragged_steps_ = steps;
}

void InputRouter::Release(Vec2 p) {
  bool dragged = dragging_;
  down_ = dragging_ = false;
  drag_list_.reset();
  if (engine_.ads().InterstitialShowing() || dragged) return;  // a drag was given up as it began
  engine_.PointerUp(engine_.HitTest(p));
}

void InputRouter::Cancel() {
  bool dragged = dragging_;
  down_ = dragging_ = false;
  drag_list_.reset();
  // A drag has already released the pointer in Move.
  if (!dragged) engine_.PointerUp(nullptr);
}

void InputRouter::Wheel(Vec2 p, float notches) {
  if (engine_.ads().InterstitialShowing() || notches == 0) return;
  std::optional<Held> list = ListAt(p);
  if (!list) {
    wheel_list_.reset();
    return;
  }
  // A fraction is kept only for the same list and direction; otherwise old travel would leak into
  // the new scroll.
  if (!wheel_list_ || wheel_list_->area != list->area || (wheel_left_ < 0) != (notches < 0)) wheel_left_ = 0;
  wheel_list_ = std::move(list);
  wheel_left_ += notches;
  // Three turns of 0.4 make 1.2: one whole notch scrolls and about 0.2 waits. With wheelSteps at
  // 3, that notch moves 3 steps.
  int whole = static_cast<int>(wheel_left_);
  if (whole == 0) return;
  wheel_left_ -= static_cast<float>(whole);
  Scroll(*wheel_list_, whole * std::max(wheel_list_->list.wheelSteps, 1));
}

std::optional<InputRouter::Held> InputRouter::ListAt(Vec2 p) const {
  std::optional<Held> found;
  std::vector<ScrollArea> areas;
  engine_.ForEachObject([&](GameObject& o) {
    for (auto& c : o.components()) {
      auto* s = dynamic_cast<Scrollable*>(c.get());
      if (!s || !c->isActiveAndEnabled()) continue;
      areas.clear();
      s->ScrollAreas(areas);
      for (ScrollArea& a : areas)
        if (a.area && a.scroll && a.area->activeInHierarchy() && ComputeWorldFrame(*a.area).Contains(p))
          found = Held{o.id(), a.area->id(), std::move(a)};  // later in the tree is on top
    }
  });
  if (!found) return found;
  // Only a list the press reaches: what catches it is the list, in it, or behind it (its popup's
  // backdrop), never a popup over it.
  const GameObject* hit = engine_.HitTest(p);
  const GameObject* area = found->list.area;
  if (hit && !Within(hit, area) && !Within(area, hit)) found.reset();
  return found;
}

bool InputRouter::Scroll(Held& held, int steps) const {
  // Both ids must still resolve before the callback runs, since the owner or area may have been
  // destroyed since the list was found.
  GameObject* area = engine_.Object(held.area);
  if (steps == 0 || !engine_.Object(held.owner) || !area || !area->activeInHierarchy()) return false;
  return held.list.scroll(steps);
}

// ---------------------------------------------------------------- keys

void InputRouter::Key(std::string_view name, bool down) {
  if (name.empty()) return;
  if (name == "f12" && !engine_.developerMode()) return;  // the developer key
  if (GameObject* field = Focused()) {
    // While a field has the keyboard, typing keys edit it rather than reach the game.
    if (name == "backspace") {
      if (down) text_field::Backspace(*field->input);
      return;
    }
    if (name != "escape" && name != "return" && name != "tab" && name != "shift" && name != "f12") return;
  }
  if (down) {
    // The held set also ensures that a release reaches the engine only after a press that did.
    if (!held_keys_.emplace(name).second) return;  // auto-repeat is ignored
    engine_.KeyDown(std::string(name));
  } else if (auto it = held_keys_.find(name); it != held_keys_.end()) {
    held_keys_.erase(it);
    engine_.KeyUp(std::string(name));
  }
}

// ---------------------------------------------------------------- the field with the keyboard

GameObject* InputRouter::Focused() const {
  GameObject* o = focused_ ? engine_.Object(focused_) : nullptr;
  // Null for no focus, a destroyed field, or an object that no longer has an input.
  return o && o->input ? o : nullptr;
}

std::optional<ScreenQuad> InputRouter::FocusQuad() const {
  GameObject* field = Focused();
  if (!field) return std::nullopt;
  WorldFrame f = ComputeWorldFrame(*field);
  return ToScreen(f, f.Min(), f.size, ScreenMapOf(engine_));
}

void InputRouter::Focus(GameObject* field) {
  if (Focused() == field) return;
  // The old field commits first, so the listener hears null before it hears the new field.
  if (Focused()) Unfocus(true);
  focused_ = field->id();
  if (on_focus_) on_focus_(field);
}

void InputRouter::Unfocus(bool commit) {
  GameObject* field = Focused();
  if (commit && field) field->input->Commit();
  // Judged by the id, not the field, so the listener is told even when the field was already
  // destroyed.
  bool had = focused_ != 0;
  focused_ = 0;
  if (had && on_focus_) on_focus_(nullptr);
}

void InputRouter::Type(std::string_view committed) {
  if (GameObject* field = Focused()) text_field::Type(*field->input, committed);
}

void InputRouter::Compose(std::string_view pending) {
  if (GameObject* field = Focused()) text_field::Compose(*field->input, pending);
}

std::string InputRouter::Replace(std::string_view whole) {
  GameObject* field = Focused();
  // Without a focused field the text comes back unchanged.
  return field ? text_field::Replace(*field->input, whole) : std::string(whole);
}

bool InputRouter::AfterFrame() {
  if (!focused_) return false;
  GameObject* field = Focused();
  if (field && field->activeInHierarchy()) return false;
  // Nothing is committed here: the field is hidden or gone.
  Unfocus(false);
  return true;
}

}  // namespace lumi
