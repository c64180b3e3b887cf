/*
 * Computes where objects lie on the canvas and keeps the object tree. Frames are derived on demand
 * by composing each object's local transform with its parent's, up to the root, whose parent rect
 * is the canvas; nothing is cached here. Changes to children, components or the active flag bump
 * the tree version, so that lists gathered from the tree can be seen to be out of date. The engine
 * is told of an object's creation and destruction, of components added, and of changes in its
 * effective active state.
 */
#include "app/object.h"

#include <atomic>
#include <cmath>

#include "app/component.h"
#include "app/engine.h"
#include "app/text.h"

namespace lumi {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

// The rect of an object in its parent's local space, and how its own space maps there.
struct Affine {
  // x' = a*x + b*y + tx ; y' = c*x + d*y + ty
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
  // The inner map is applied first, so the parent's map goes on the left: parent.Then(local).
  Affine Then(const Affine& inner) const {  // this ∘ inner
    return {a * inner.a + b * inner.c, a * inner.b + b * inner.d,        c * inner.a + d * inner.c,
            c * inner.b + d * inner.d, a * inner.tx + b * inner.ty + tx, c * inner.tx + d * inner.ty + ty};
  }
};

struct Frame2 {
  Affine toCanvas;  // the object's own space (origin at its pivot) to canvas units
  Vec2 size;
};

// The frame of an object within a parent whose own space maps to the canvas by `parent` and whose
// rect is `psize` with its lower-left corner at `pmin`.
Frame2 Within(const GameObject& o, const Affine& parent, Vec2 psize, Vec2 pmin) {
  const RectTransform& t = o.transform;
  Vec2 amin{pmin.x + psize.x * t.anchorMin.x, pmin.y + psize.y * t.anchorMin.y};
  Vec2 amax{pmin.x + psize.x * t.anchorMax.x, pmin.y + psize.y * t.anchorMax.y};
  // The anchors span a rect inside the parent and t.size is added to it. With both anchors at 0.5
  // the span is zero and t.size is the whole size; with anchors 0 to 1 in a parent 720 wide, a
  // t.size.x of -40 gives 680.
  Vec2 size{amax.x - amin.x + t.size.x, amax.y - amin.y + t.size.y};
  Vec2 pivot_pos{amin.x + (amax.x - amin.x) * t.pivot.x + t.localPosition.x,
                 amin.y + (amax.y - amin.y) * t.pivot.y + t.localPosition.y};
  // Most objects are not turned: cos(±0) = 1 and sin(±0) = ±0 without the calls.
  float r = t.rotation * kDegToRad, cs = 1, sn = r;
  if (r != 0) cs = std::cos(r), sn = std::sin(r);
  Affine local{cs * t.localScale.x, -sn * t.localScale.y, sn * t.localScale.x,
               cs * t.localScale.y, pivot_pos.x,          pivot_pos.y};
  return {parent.Then(local), size};
}

Frame2 Compute(const GameObject* o) {
  if (o->parent()) {
    Frame2 pf = Compute(o->parent());
    // An object's own space has its origin at the pivot, so the parent's lower-left corner is at
    // minus size times pivot: a 200 by 100 parent with pivot 0.5 has it at (-100, -50).
    const Vec2& pp = o->parent()->transform.pivot;
    return Within(*o, pf.toCanvas, pf.size, {-pf.size.x * pp.x, -pf.size.y * pp.y});
  }
  Vec2 canvas = o->engine() ? o->engine()->CanvasSize() : Vec2{720, 1280};
  return Within(*o, Affine{}, canvas, {0, 0});
}
}  // namespace

WorldFrame ComputeWorldFrame(const GameObject& o) {
  Frame2 f = Compute(&o);
  return {f.toCanvas.a,  f.toCanvas.b,  f.toCanvas.c, f.toCanvas.d,
          f.toCanvas.tx, f.toCanvas.ty, f.size,       o.transform.pivot};
}

WorldFrame ComputeWorldFrame(const GameObject& o, const WorldFrame& parent) {
  Affine p{parent.a, parent.b, parent.c, parent.d, parent.tx, parent.ty};
  Frame2 f = Within(o, p, parent.size, parent.Min());
  return {f.toCanvas.a,  f.toCanvas.b,  f.toCanvas.c, f.toCanvas.d,
          f.toCanvas.tx, f.toCanvas.ty, f.size,       o.transform.pivot};
}

bool WorldFrame::Contains(Vec2 p) const {
  float det = a * d - b * c;
  // A zero scale on either axis flattens the rect and leaves no inverse to divide by, so it
  // contains no point.
  if (std::fabs(det) < 1e-12f) return false;
  float x = p.x - tx, y = p.y - ty;
  // The point is taken back into the object's own space by the inverse matrix, so a turned or
  // scaled rect is tested as an upright one. Its edges count as inside.
  Vec2 l{(d * x - b * y) / det, (-c * x + a * y) / det};
  Vec2 m = Min();
  return l.x >= m.x && l.x <= m.x + size.x && l.y >= m.y && l.y <= m.y + size.y;
}

Vec3 RectTransform::position() const {
  Frame2 f = Compute(owner_);
  Vec2 p = f.toCanvas.Apply({0, 0});
  return {p.x, p.y, localPosition.z};
}

void RectTransform::SetPosition(Vec3 world) {
  Vec3 now = position();
  // Move by the difference, expressed in the parent's space.
  Vec2 dw{world.x - now.x, world.y - now.y};
  if (owner_->parent()) {
    Frame2 pf = Compute(owner_->parent());
    const Affine& m = pf.toCanvas;
    float det = m.a * m.d - m.b * m.c;
    // Under a parent flattened to zero scale no local move gives the wanted one, so the position
    // stays as it was, z included.
    if (std::fabs(det) < 1e-12f) return;
    Vec2 dl{(m.d * dw.x - m.b * dw.y) / det, (-m.c * dw.x + m.a * dw.y) / det};
    localPosition.x += dl.x;
    localPosition.y += dl.y;
  } else {
    localPosition.x += dw.x;
    localPosition.y += dw.y;
  }
  localPosition.z = world.z;
}

void RectTransform::Translate(Vec3 delta) {
  float r = rotation * kDegToRad, cs = std::cos(r), sn = std::sin(r);
  // The delta is turned into the parent's axes, where localPosition is kept: at 90 degrees a delta
  // of (10, 0) adds (0, 10).
  localPosition.x += cs * delta.x - sn * delta.y;
  localPosition.y += sn * delta.x + cs * delta.y;
  localPosition.z += delta.z;
}

void TextInput::SetText(const std::string& s) {
  text = text::CleanInput(s, characterLimit > 0 ? static_cast<std::size_t>(characterLimit) : 0);
}

void TextInput::Commit() {
  if (composition.empty()) return;
  std::string c;
  // The swap empties the composition before the text is set, so a second Commit adds nothing.
  c.swap(composition);
  SetText(text + c);
}

namespace {
std::atomic<uint64_t> g_objects_made{0};
}  // namespace

// The counter is raised before it is read, so ids start at 1 and 0 can stand for no object.
GameObject::GameObject(Engine* engine, std::string n) : name(std::move(n)), engine_(engine), id_(++g_objects_made) {
  transform.owner_ = this;
  if (engine_) engine_->Register(id_, this);
}

GameObject::~GameObject() {
  if (engine_) engine_->Unregister(id_);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_self_) return false;
  return true;
}

void GameObject::SetActive(bool on) {
  if (on == active_self_ || destroyed_) return;
  bool was = activeInHierarchy();
  active_self_ = on;
  // The version is raised before the hooks below, so code they run sees that older lists no longer
  // hold.
  TreeChanged();
  bool now = activeInHierarchy();
  // Under an inactive ancestor the flag changes but the effective state does not, so no hook runs.
  if (engine_ && was != now) {
    if (now)
      engine_->OnActivated(this);
    else
      engine_->OnDeactivated(this);
  }
}

GameObject* GameObject::Child(const std::string& n) const {
  for (auto& c : children_)
    if (c->name == n && !c->destroyed_) return c.get();
  return nullptr;
}

GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* cur = this;
  std::size_t pos = 0;
  while (cur && pos <= path.size()) {
    std::size_t slash = path.find('/', pos);
    std::string part = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
    // Empty parts are skipped: "/A//B" finds the same as "A/B", and an empty path gives this
    // object itself.
    if (!part.empty()) cur = cur->Child(part);
    if (slash == std::string::npos) break;
    pos = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

std::string GameObject::Path() const { return parent_ ? parent_->Path() + "/" + name : name; }

Label& GameObject::AddLabel() {
  // An existing label is kept with its contents, so calling again is harmless; the back pointer is
  // set either way.
  if (!label) label.emplace();
  label->gameObject = this;
  return *label;
}
Image& GameObject::AddImage() {
  if (!image) image.emplace();
  image->gameObject = this;
  return *image;
}
Button& GameObject::AddButton() {
  if (!button) button.emplace();
  button->gameObject = this;
  return *button;
}
TextInput& GameObject::AddInput() {
  if (!input) input.emplace();
  input->gameObject = this;
  return *input;
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  TreeChanged();
  return children_.back().get();
}

std::unique_ptr<GameObject> GameObject::DetachChild(GameObject* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it)
    if (it->get() == child) {
      // Ownership leaves the list before the erase, which would otherwise destroy the child. The
      // caller then owns it; null means it was not a direct child.
      auto out = std::move(*it);
      children_.erase(it);
      out->parent_ = nullptr;
      TreeChanged();
      return out;
    }
  return nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  TreeChanged();
  // Told last, when the component already has its object and is in the list, so the engine can
  // look it up from there.
  if (engine_) engine_->OnComponentAdded(raw);
}

}  // namespace lumi
