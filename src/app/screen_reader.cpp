/*
 * Turns the screen as it stands into texts, buttons and input fields, leaving out what is covered,
 * off the canvas or out of a press's reach. Read takes the draw list, brings the story roles up to
 * date, then gathers controls before texts, because a text may prove to be part of a button's
 * caption. The roles come from one process-wide setting and are matched by component field or
 * object name; the matched objects are kept between reads while the scene looks the same.
 * ReadColumnsWhole is a separate pass that reorders finished texts.
 */
#include "app/screen_reader.h"

#include <algorithm>
#include <map>

#include "app/ad_sdk.h"
#include "app/engine.h"
#include "app/keyboard.h"
#include "app/render.h"
#include "app/scene.h"

namespace lumi {

namespace {

// Built on first call, so the roles can be set even while other globals are still being
// initialised.
ReadingRoles& GameRoles() {
  static ReadingRoles roles;
  return roles;
}

// An object counts as within itself; a null object is within nothing.
bool Within(const GameObject* o, const GameObject* ancestor) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

const GameObject* PressableOwner(const GameObject* o) {
  for (; o; o = o->parent())
    if (Engine::Pressable(o)) return o;
  return nullptr;
}

// Unlike PressableOwner, this ignores whether the button can be pressed at the moment.
bool InButton(const GameObject* o) {
  for (; o; o = o->parent())
    if (o->button) return true;
  return false;
}

// The index is cut off and the name must follow a dot: "Story.lines[2]" matches "lines", but
// "Story.headlines" does not, as a 'd' stands before the match. The strict size test keeps the
// index of that dot in range.
bool EndsWithField(const std::string& ref, const std::string& name) {
  if (name.empty()) return false;
  std::string field = ref.substr(0, ref.find('['));
  return field.size() > name.size() && field.compare(field.size() - name.size(), name.size(), name) == 0 &&
         field[field.size() - name.size() - 1] == '.';
}

Vec2 Centre(const DrawItem& it) { return it.frame.ToCanvas({it.min.x + it.size.x / 2, it.min.y + it.size.y / 2}); }

}  // namespace

const ReadingRoles& GameReadingRoles() { return GameRoles(); }

// Replaces all roles at once. Call it before a scene is first read, since RefreshRoles looks for a
// changed scene, not for changed roles.
bool SetGameReadingRoles(ReadingRoles roles) {
  GameRoles() = std::move(roles);
  return true;
}

// All four corners are mapped because a turned frame can make any of them the extreme one. With no
// transform, min (10, 20) and size (30, 5) give {-25, 10, -20, 40}, so smaller values lie higher
// and further left.
ReadingPlace CanvasPlace(const WorldFrame& f, Vec2 mn, Vec2 sz) {
  Vec2 c[4] = {f.ToCanvas(mn), f.ToCanvas({mn.x + sz.x, mn.y}), f.ToCanvas({mn.x, mn.y + sz.y}),
               f.ToCanvas({mn.x + sz.x, mn.y + sz.y})};
  float top = c[0].y, left = c[0].x, bottom = c[0].y, right = c[0].x;
  for (auto& p : c)
    top = std::max(top, p.y), left = std::min(left, p.x), bottom = std::min(bottom, p.y), right = std::max(right, p.x);
  return {-top, left, -bottom, right};  // the canvas's y grows upward
}

// Null when no text has the role; the pointer lasts only until `texts` changes.
const ScreenReading::Text* ScreenReading::Last(StoryRole role) const {
  for (auto it = texts.rbegin(); it != texts.rend(); ++it)
    if (it->role == role) return &*it;
  return nullptr;
}

void ScreenReader::RefreshRoles(Engine& e) {
  const void* first = e.Roots().empty() ? nullptr : e.Roots().front().get();
  // The old root's address is only compared, never followed, so it may belong to an object that is
  // gone.
  if (&e == engine_ && first == first_root_ && e.Roots().size() == roots_ && e.SceneName() == scene_) return;
  engine_ = &e;
  first_root_ = first;
  roots_ = e.Roots().size();
  scene_ = e.SceneName();
  narration_.clear();
  talk_.clear();
  const ReadingRoles& roles = GameReadingRoles();
  for (auto& r : e.Roots())
    CollectReferences(*r, [&](const GameObject* o, const std::string& ref) {
      if (EndsWithField(ref, roles.narration)) narration_.insert(o);
      if (EndsWithField(ref, roles.talk)) talk_.insert(o);
    });
}

// Looks at the object and its parent only. The nearer one wins, so a talk text directly inside a
// narration panel is Talk; on one object narration comes first.
StoryRole ScreenReader::RoleOf(const GameObject* o) const {
  const ReadingRoles& roles = GameReadingRoles();
  for (int depth = 0; o && depth < 2; ++depth, o = o->parent()) {
    if (narration_.count(o) || (!roles.narration.empty() && o->name == roles.narration)) return StoryRole::Narration;
    if (talk_.count(o) || (!roles.talk.empty() && o->name == roles.talk)) return StoryRole::Talk;
  }
  return StoryRole::None;
}

ScreenReading ScreenReader::Read(Engine& engine, const ReadingOptions& options) {
  ScreenReading s;
  // An advertisement hides the game's own screen, so nothing beneath it is listed.
  if (engine.ads().InterstitialShowing()) {
    s.interstitial = true;
    s.popup = true;
    return s;
  }
  std::vector<DrawItem> items;
  DrawOptions opt;
  opt.overlays = false;
  CollectDrawList(engine, opt, items);
  RefreshRoles(engine);
  s.popup = KeyboardPlay::PopupCloseButton(engine) != nullptr;
  const ReadingRoles& roles = GameReadingRoles();
  s.dialog = roles.dialogOpen && roles.dialogOpen(engine);

  // A text is hidden when a solid panel or a press-catching picture is drawn over the middle of
  // what of it is on screen.
  Vec2 canvas = engine.CanvasSize();
  auto covered = [&](std::size_t i) {
    Vec2 c = Centre(items[i]);
    // Clamping keeps the tested point on the canvas: a centre at x = -40 is tested at x = 1. The
    // canvas must be at least 2 units each way for the bounds to be valid.
    c = {std::clamp(c.x, 1.0f, canvas.x - 1), std::clamp(c.y, 1.0f, canvas.y - 1)};
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      const DrawItem& o = items[j];
      if (o.kind == DrawKind::Text) continue;
      bool blocks = o.object && o.object->image && o.object->image->raycastTarget;
      bool solid = o.kind == DrawKind::Panel && o.color.a >= 0.95f;
      if ((blocks || solid) && o.frame.Contains(c)) return true;
    }
    return false;
  };

  // Fields and buttons that a press at their middle would reach.
  GameObject* next = engine.NextStepButton();
  engine.ForEachObject([&](GameObject& o) {
    bool field = o.input && o.activeInHierarchy() && !o.destroyed();
    // With fields switched off an input is dropped here, so it cannot come back as a button.
    if (field && !options.fields) return;
    if (!field && !Engine::Pressable(&o)) return;
    WorldFrame f = ComputeWorldFrame(o);
    Vec2 mn = f.Min();
    Vec2 c = f.ToCanvas({mn.x + f.size.x / 2, mn.y + f.size.y / 2});
    if (c.x < 0 || c.y < 0 || c.x > canvas.x || c.y > canvas.y) return;
    GameObject* hit = engine.HitTest(c);
    // The hit may be a child, such as the button's label, and still counts; a hit on anything else
    // means the control is covered.
    if (!hit || !Within(hit, &o)) return;
    ScreenReading::Control e{&o, field, !field && &o == next, {}, f, options.place(f, mn, f.size)};
    if (!field) {
      for (auto& it : items)
        if (it.kind == DrawKind::Text && it.role == TextRole::Label && Within(it.object, &o) &&
            PressableOwner(it.object) == &o) {
          if (!e.caption.empty()) e.caption += ' ';
          e.caption += it.text;
        }
      if (e.caption.empty()) e.caption = o.button->caption;
      if (e.caption.empty()) e.caption = o.name;
    }
    (field ? s.fields : s.buttons).push_back(std::move(e));
  });

  // A label beside an icon button that only repeats the button's caption is the caption itself.
  auto captionOfSibling = [&](const GameObject* o, std::string_view text) {
    if (!o->parent()) return false;
    return std::any_of(s.buttons.begin(), s.buttons.end(), [&](const ScreenReading::Control& b) {
      return b.object->parent() == o->parent() && b.caption == text;
    });
  };
  // A small text drawn over a button (a "NEW" badge) belongs to its caption.
  auto badgeOf = [&](const DrawItem& it) -> ScreenReading::Control* {
    Vec2 c = Centre(it);
    ScreenReading::Control* found = nullptr;
    // The badge must have less than half the button's area: on a 200 by 80 button, 60 by 30 passes
    // (1800 < 8000). If several buttons fit, the last one listed wins.
    for (auto& b : s.buttons)
      if (b.frame.Contains(c) && it.size.x * it.size.y < b.frame.size.x * b.frame.size.y / 2) found = &b;
    return found;
  };

  for (std::size_t i = 0; i < items.size(); ++i) {
    const DrawItem& it = items[i];
    if (it.kind != DrawKind::Text || it.role != TextRole::Label || !it.object) continue;
    if (it.text.empty()) continue;            // (a label with no text is not drawn)
    if (PressableOwner(it.object)) continue;  // read as the button's caption
    if (InButton(it.object)) continue;        // a button that cannot be pressed now is not read
    if (covered(i)) continue;
    if (options.siblingCaptions && captionOfSibling(it.object, it.text)) continue;
    StoryRole role = RoleOf(it.object);
    // Only texts without a role can be badges, so a story line drawn over a large button stays a
    // text.
    if (role == StoryRole::None)
      if (ScreenReading::Control* b = badgeOf(it)) {
        b->caption += " " + std::string(it.text);
        continue;
      }
    // The string is copied because the draw list ends with this call; `i` keeps the text's place
    // in draw order.
    s.texts.push_back({it.object, i, role, std::string(it.text), options.place(it.frame, it.min, it.size), {}});
    if (options.speakers && role == StoryRole::Talk && roles.speaker)
      s.texts.back().speaker = roles.speaker(engine, s.texts.back().text);
  }
  return s;
}

// Regroups texts of side-by-side panels so each panel is read to its end. Texts A1 B1 A2 B2, with
// A on the left, become A1 A2 B1 B2; texts outside columns keep their positions.
void ReadColumnsWhole(std::vector<ScreenReading::Text>& texts) {
  struct Box {
    float left, right, top, bottom;  // on the canvas, y upward
  };
  auto box = [](const GameObject& o) {
    WorldFrame f = ComputeWorldFrame(o);
    Vec2 a = f.ToCanvas(f.Min()), b = f.ToCanvas({f.Min().x + f.size.x, f.Min().y + f.size.y});
    return Box{std::min(a.x, b.x), std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.y, b.y)};
  };
  auto holds = [&](const GameObject* panel) {
    return std::count_if(texts.begin(), texts.end(),
                         [&](const ScreenReading::Text& t) { return t.object && Within(t.object, panel); });
  };
  // Whether `o` is a column: a sibling of it stands level with it, apart, and both hold two texts.
  std::map<const GameObject*, bool> columns;
  auto column = [&](const GameObject* o) {
    // Entered as false first and set to true on success, so each object is measured once.
    auto [it, fresh] = columns.emplace(o, false);
    if (!fresh || !o->parent() || holds(o) < 2) return it->second;
    Box a = box(*o);
    for (auto& sibling : o->parent()->children()) {
      const GameObject* b = sibling.get();
      if (b == o || !b->activeInHierarchy()) continue;
      Box c = box(*b);
      bool apart = a.right <= c.left || c.right <= a.left;
      // Height shared by both boxes, negative if they do not meet. Spans 0 to 100 and 60 to 120
      // share 40, more than half of the shorter 60, so they are level.
      float level = std::min(a.top, c.top) - std::max(a.bottom, c.bottom);
      if (apart && level > std::min(a.top - a.bottom, c.top - c.bottom) / 2 && holds(b) >= 2) return it->second = true;
    }
    return it->second;
  };
  std::vector<const GameObject*> of(texts.size(), nullptr);  // the column of each text
  for (std::size_t i = 0; i < texts.size(); ++i)
    for (const GameObject* o = texts[i].object; o && o->parent() && !of[i]; o = o->parent())
      if (column(o)) of[i] = o;
  std::set<const GameObject*> done;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Each parent is handled once, at its first text, so the search for slots can start at `i`.
    if (!of[i] || !done.insert(of[i]->parent()).second) continue;
    const GameObject* panel = of[i]->parent();
    std::vector<std::size_t> slots;
    for (std::size_t j = i; j < texts.size(); ++j)
      if (of[j] && of[j]->parent() == panel) slots.push_back(j);
    std::vector<std::size_t> order = slots;
    // Stability keeps the reading order inside a column.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t x, std::size_t y) { return box(*of[x]).left < box(*of[y]).left; });
    // Texts go through a temporary list because source and target slots overlap; `of` moves along
    // to keep matching them.
    std::vector<ScreenReading::Text> moved(order.size());
    std::vector<const GameObject*> columnOf(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) moved[k] = std::move(texts[order[k]]), columnOf[k] = of[order[k]];
    for (std::size_t k = 0; k < slots.size(); ++k) texts[slots[k]] = std::move(moved[k]), of[slots[k]] = columnOf[k];
  }
}

}  // namespace lumi
