// Screen objects: a tree of named objects with a rect transform and optional UI parts
// (label, image, button, text input), and the components (controllers) attached to them.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core.h"
#include "app/resources.h"

namespace lumi {

class Engine;
class GameObject;
class Component;

// Positions are in canvas reference units with y up. `localPosition` is the offset of the
// object's pivot from its anchor point inside the parent's rect.
class RectTransform {
 public:
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  float rotation = 0;  // degrees about the screen normal, counter-clockwise
  Vec2 size;           // added to the anchor rect's size
  Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};

  GameObject* gameObject() const { return owner_; }
  // World position of the pivot in canvas units (origin bottom-left of the canvas).
  Vec3 position() const;
  void SetPosition(Vec3 world);
  // Moves along the object's own axes (rotation applied, scale not), as a phone engine does.
  void Translate(Vec3 delta);

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

// Where an object's rect lies on the canvas: its own space (origin at the pivot, y up) mapped
// to canvas units by x' = a*x + b*y + tx, y' = c*x + d*y + ty.
struct WorldFrame {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 size;   // the rect's size in its own space
  Vec2 pivot;  // the rect's pivot (0..1)
  Vec2 ToCanvas(Vec2 local) const { return {a * local.x + b * local.y + tx, c * local.x + d * local.y + ty}; }
  // The rect's corner in its own space: lower-left.
  Vec2 Min() const { return {-size.x * pivot.x, -size.y * pivot.y}; }
  bool Contains(Vec2 canvas_point) const;
};
WorldFrame ComputeWorldFrame(const GameObject& o);
// The same, for a child of an object whose frame is `parent` (a walk down the tree computes each
// frame once).
WorldFrame ComputeWorldFrame(const GameObject& o, const WorldFrame& parent);

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct Label {
  std::string text;
  Color color{0.29f, 0.17f, 0.23f, 1};
  int fontSize = 32;
  TextAlign alignment = TextAlign::MiddleCenter;
  bool bold = false;
  bool enabled = true;
  bool wrap = true;
  float lineSpacing = 1.0f;
  GameObject* gameObject = nullptr;
};

struct Image {
  Sprite sprite;
  Color color{1, 1, 1, 1};
  bool enabled = true;
  bool raycastTarget = false;  // catches presses (popup backdrops)
  bool preserveAspect = true;
  float cornerRadius = 0;  // for a plain colour panel without sprite
  std::string fallback;    // drawn when the sprite is missing ("ui/portrait_none")
  GameObject* gameObject = nullptr;
};

struct Button {
  std::string binding;  // "Controller.Operation"
  bool interactable = true;
  std::string caption;  // what a front-end without pictures calls a button that shows no text
  // Resolved at scene load.
  std::function<void()> onClick;
  Component* target = nullptr;
  GameObject* gameObject = nullptr;
};

struct TextInput {
  std::string text;
  std::string placeholder;
  int characterLimit = 0;   // code points, 0 = none
  std::string composition;  // pending input-method text, committed before a button reads it
  GameObject* gameObject = nullptr;
  // Sets the text as a player typing it would leave it (NFC, no controls, within the limit).
  void SetText(const std::string& s);
  void Commit();
};

class GameObject {
 public:
  GameObject(Engine* engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag;
  RectTransform transform;
  std::optional<Label> label;
  std::optional<Image> image;
  std::optional<Button> button;
  std::optional<TextInput> input;

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const;
  void SetActive(bool on);

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  GameObject* Child(const std::string& child_name) const;
  // Finds a descendant by a path of names separated by '/'.
  GameObject* Find(const std::string& path) const;
  std::string Path() const;
  Engine* engine() const { return engine_; }
  // A number no other object of the process has had (an object made after another was destroyed
  // may take its address, never its id). `Engine::Object(id)` finds it while it lives; a holder
  // that may outlive it keeps this.
  uint64_t id() const { return id_; }
  bool destroyed() const { return destroyed_; }
  bool persistent() const { return persistent_; }

  Label& AddLabel();
  Image& AddImage();
  Button& AddButton();
  TextInput& AddInput();

  template <typename T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // For the scene loader: state set before the object joins a scene (no hooks run).
  void InitActive(bool on) {
    if (on != active_self_) TreeChanged();
    active_self_ = on;
  }
  void InitPersistent() { persistent_ = true; }

  GameObject* AddChild(std::unique_ptr<GameObject> child);
  std::unique_ptr<GameObject> DetachChild(GameObject* child);
  void AttachComponent(std::unique_ptr<Component> c);

  // Counts the changes of any object's children, components or own active flag, and of an
  // engine's roots: a list gathered from the tree holds while the count is the same.
  static uint64_t TreeVersion() { return tree_version_; }
  static void TreeChanged() { ++tree_version_; }

 private:
  friend class Engine;
  friend class SceneLoader;
  void SetParent(GameObject* p) { parent_ = p; }

  Engine* engine_;
  uint64_t id_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool destroyed_ = false;
  static inline uint64_t tree_version_ = 0;
  bool persistent_ = false;
};

}  // namespace lumi
