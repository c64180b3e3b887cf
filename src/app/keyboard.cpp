/*
 * Turns key presses into moves of a focus among buttons and into queued clicks. OnFrame first
 * drops a focus that no longer holds, then acts on the first key that matches: Tab and the arrows
 * change focus_, while Enter, Space and the digits pick a button and pass it to
 * Engine::QueueClick. Picking a button rests on Reachable, which hit-tests the button's centre, so
 * a covered button is passed over. The game's roles sit in one shared set that a KeyboardPlay
 * copies when constructed; setting them later does not reach it.
 */
#include "app/keyboard.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "app/engine.h"

namespace lumi {

namespace {

constexpr std::string_view kKeyNames[] = {
    "escape", "return", "space", "tab", "shift", "shift+tab", "backspace", "f12",  "1",      "2",    "3", "4", "5",
    "6",      "7",      "8",     "9",   "left",  "right",     "up",        "down", "pageup", "ctrl", "a", "s"};

// Centres closer than this (canvas units) in height count as one row of buttons.
constexpr float kRowTolerance = 40;

Vec2 CentreOf(const GameObject& o) {
  // Adding half the size to the rect's minimum gives the middle whatever the pivot: a 100 by 40
  // rect with pivot (0, 0) has its minimum at (0, 0) and its centre at (50, 20).
  WorldFrame f = ComputeWorldFrame(o);
  Vec2 mn = f.Min();
  return f.ToCanvas({mn.x + f.size.x / 2, mn.y + f.size.y / 2});
}

bool Within(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

// The number at the end of a name ("Button3" is 3), or 0 when it has none.
int TrailingNumber(const std::string& name) {
  std::size_t i = name.size();
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') --i;
  // A name made of digits alone, or ending in more than two, counts as having no number:
  // "Button12" gives 12, "Button123" and "7" give 0. The cap also keeps stoi within range.
  if (i == 0 || i == name.size() || name.size() - i > 2) return 0;
  return std::stoi(name.substr(i));
}

// The last reachable button in tree order (drawn on top) that passes the test.
template <typename Test>
GameObject* TopmostReachable(const Engine& engine, Test test) {
  GameObject* found = nullptr;
  engine.ForEachObject([&](GameObject& o) {
    // The role test runs before Reachable, which costs a frame computation and a hit test. Later
    // matches overwrite earlier ones, so the last in tree order wins.
    if (o.button && test(o) && KeyboardPlay::Reachable(engine, o)) found = &o;
  });
  return found;
}

}  // namespace

bool IsKeyName(std::string_view name) {
  return std::find(std::begin(kKeyNames), std::end(kKeyNames), name) != std::end(kKeyNames);
}

std::string KeyNameList() {
  std::string out;
  for (std::string_view k : kKeyNames) {
    if (!out.empty()) out += ", ";
    out += k;
  }
  return out;
}

bool KeyboardPlay::Reachable(const Engine& engine, const GameObject& button) {
  if (!Engine::Pressable(&button)) return false;
  Vec2 c = CentreOf(button);
  Vec2 canvas = engine.CanvasSize();
  if (c.x < 0 || c.y < 0 || c.x > canvas.x || c.y > canvas.y) return false;
  // The hit may land on a descendant of the button, which still counts as the button.
  return Within(engine.HitTest(c), &button);
}

std::vector<GameObject*> KeyboardPlay::ReachableButtons(const Engine& engine) {
  struct Placed {
    GameObject* o;
    Vec2 c;
  };
  std::vector<Placed> all;
  engine.ForEachObject([&](GameObject& o) {
    if (o.button && Reachable(engine, o)) all.push_back({&o, CentreOf(o)});
  });
  // Rows from the top (canvas y grows upwards), then left to right within a row.
  std::stable_sort(all.begin(), all.end(), [](const Placed& a, const Placed& b) { return a.c.y > b.c.y; });
  for (std::size_t row = 0; row < all.size();) {
    // The row is measured from its topmost button, not from neighbour to neighbour: heights 500,
    // 470 and 455 make a row of the first two, since 500 - 455 is over 40. Doing this after the
    // sort by height avoids a tolerance inside the comparison, which would not be a valid
    // ordering.
    std::size_t end = row + 1;
    while (end < all.size() && all[row].c.y - all[end].c.y <= kRowTolerance) ++end;
    std::stable_sort(all.begin() + static_cast<std::ptrdiff_t>(row), all.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.c.x < b.c.x; });
    row = end;
  }
  std::vector<GameObject*> out;
  out.reserve(all.size());
  for (auto& p : all) out.push_back(p.o);
  return out;
}

KeyboardRoles& GameRoles() {
  // A local static is built on first use, so roles can be set from another file's static
  // initialiser, whatever order those run in.
  static KeyboardRoles roles;
  return roles;
}

const KeyboardRoles& GameKeyboardRoles() { return GameRoles(); }

bool SetGameKeyboardRoles(KeyboardRoles roles) {
  GameRoles() = std::move(roles);
  return true;
}

GameObject* KeyboardPlay::NextStepButton(const Engine& engine) const {
  const KeyboardRoles& r = roles_;
  return TopmostReachable(engine, [&r](const GameObject& o) {
    // The empty checks matter: without them an unset tag role would match every untagged button.
    return (!r.nextName.empty() && o.name == r.nextName) || (!r.nextTag.empty() && o.tag == r.nextTag);
  });
}

GameObject* KeyboardPlay::ChoiceButton(const Engine& engine, int n) const {
  // n must be at least 1, because TrailingNumber gives 0 for a name without a number.
  if (n < 1 || n > kChoiceKeys || roles_.choiceTag.empty()) return nullptr;
  return TopmostReachable(
      engine, [&](const GameObject& o) { return o.tag == roles_.choiceTag && TrailingNumber(o.name) == n; });
}

GameObject* KeyboardPlay::PopupCloseButton(const Engine& engine) {
  // Being static, this reads the shared roles, so SetRoles on one KeyboardPlay does not affect it.
  const std::string& close = GameKeyboardRoles().closeName;
  if (close.empty()) return nullptr;
  return TopmostReachable(engine, [&close](const GameObject& o) { return o.name == close; });
}

void KeyboardPlay::MoveFocus(Engine& engine, bool backwards) {
  std::vector<GameObject*> order = ReachableButtons(engine);
  if (order.empty()) {
    focus_ = nullptr;
    return;
  }
  auto at = std::find(order.begin(), order.end(), focus_);
  std::ptrdiff_t n = static_cast<std::ptrdiff_t>(order.size());
  std::ptrdiff_t i;
  if (at == order.end())
    i = backwards ? n - 1 : 0;
  else
    i = ((at - order.begin()) + (backwards ? n - 1 : 1)) % n;
  focus_ = order[static_cast<std::size_t>(i)];
}

// The arrows: the nearest reachable button that way, within 45 degrees of the arrow (along it
// counts once, sideways double); without a focus, the first in reading order. Where there is
// none that way the focus stays.
void KeyboardPlay::MoveFocusToward(Engine& engine, Vec2 way) {
  std::vector<GameObject*> order = ReachableButtons(engine);
  if (order.empty()) {
    focus_ = nullptr;
    return;
  }
  if (!focus_ || std::find(order.begin(), order.end(), focus_) == order.end()) {
    focus_ = order.front();
    return;
  }
  const Vec2 from = CentreOf(*focus_);
  GameObject* best = nullptr;
  float bestScore = 0;
  for (GameObject* o : order) {
    if (o == focus_) continue;
    const Vec2 c = CentreOf(*o);
    // The dot product with the unit vector `way` is the distance along the arrow, and the cross
    // product below is the distance to its side. For "right", a button offset by (100, 30) scores
    // 100 + 2 * 30 = 160 and loses to one at (150, 0), which scores 150.
    const float along = (c.x - from.x) * way.x + (c.y - from.y) * way.y;
    const float aside = std::fabs((c.x - from.x) * way.y - (c.y - from.y) * way.x);
    if (along <= 1 || aside > along) continue;
    const float score = along + 2 * aside;
    if (!best || score < bestScore) best = o, bestScore = score;
  }
  if (best) focus_ = best;
}

void KeyboardPlay::OnFrame(Engine& engine) {
  // A press of the pointer hands control back to it; a focus that can no longer be reached
  // (hidden, or under a popup) is dropped.
  if (engine.PointerWentDown()) focus_ = nullptr;
  // This dereferences focus_, so Forget must be called for an object before it is freed.
  if (focus_ && !Reachable(engine, *focus_)) focus_ = nullptr;

  // Tested before plain Tab, whose own test would also pass with Shift held and move the focus
  // forwards.
  if (engine.GetKeyDown("shift+tab") || (engine.GetKeyDown("tab") && engine.GetKey("shift"))) {
    MoveFocus(engine, true);
    return;
  }
  if (engine.GetKeyDown("tab")) {
    MoveFocus(engine, false);
    return;
  }
  const std::pair<const char*, Vec2> arrows[] = {
      {"left", {-1, 0}}, {"right", {1, 0}}, {"up", {0, 1}}, {"down", {0, -1}}};
  for (auto& [key, way] : arrows)
    if (engine.GetKeyDown(key)) {
      MoveFocusToward(engine, way);
      return;
    }
  if (engine.GetKeyDown("return") || engine.GetKeyDown("space")) {
    // The focus was checked for reachability above in this same frame, so it can be clicked
    // without another test.
    GameObject* target = focus_ ? focus_ : NextStepButton(engine);
    if (target) engine.QueueClick(target);
    return;
  }
  for (int n = 1; n <= kChoiceKeys; ++n) {
    if (!engine.GetKeyDown(std::to_string(n))) continue;
    if (GameObject* target = ChoiceButton(engine, n)) engine.QueueClick(target);
    // A digit ends the frame's handling even when no button carries that number.
    return;
  }
}

}  // namespace lumi
