// Components: the controllers attached to screen objects. A component declares its scene
// fields and its operations in `Describe`, which the scene loader, the button bindings and
// the headless dump all use.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/coroutine.h"
#include "app/object.h"

namespace lumi {

class Component;
class AudioSource;
class VideoPlayer;

// A component reference of a given class, resolved from an object path.
struct ComponentSlot {
  const char* className;
  std::function<bool(Component*)> set;  // false when the component is not of that class
  std::function<Component*()> get;
};

using FieldSlot =
    std::variant<GameObject**, Label**, Image**, RectTransform**, Button**, TextInput**, AudioSource**, VideoPlayer**,
                 std::vector<GameObject*>*, std::vector<Label*>*, std::vector<Image*>*, std::vector<RectTransform*>*,
                 std::vector<Button*>*, std::vector<TextInput*>*, Sprite*, std::vector<Sprite>*, AudioClip*, VideoClip*,
                 std::string*, int*, float*, bool*, ComponentSlot>;

class Describer {
 public:
  virtual ~Describer() = default;
  virtual void Field(std::string_view name, FieldSlot slot) = 0;
  virtual void Op(std::string_view name, std::function<void()> fn) = 0;

  template <typename T>
  void Ref(std::string_view name, T*& target) {
    T** p = &target;
    Field(name, ComponentSlot{T::kClassName,
                              [p](Component* c) {
                                auto* t = dynamic_cast<T*>(c);
                                if (!t) return false;
                                *p = t;
                                return true;
                              },
                              [p]() -> Component* { return *p; }});
  }
};

class Component {
 public:
  virtual ~Component();
  virtual const char* ClassName() const = 0;

  // Scene fields and operations (bindable without arguments).
  virtual void Describe(Describer&) {}
  // Engine hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnDestroy() {}

  GameObject* gameObject() const { return object_; }
  RectTransform& transform() const { return object_->transform; }
  Engine& engine() const { return *object_->engine(); }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // For the scene loader: the enabled flag before the component joins a scene (no hooks run).
  void InitEnabled(bool on) { enabled_ = on; }
  bool isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

  // Starts a timed sequence: it runs at once up to its first wait.
  void StartCoroutine(Sequence s);
  void StopAllCoroutines();

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enable_called_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;
  bool destroyed_ = false;
};

// Registration of component classes by name (used by scene files).
using ComponentFactory = std::unique_ptr<Component> (*)();
void RegisterComponent(const char* name, ComponentFactory f);
ComponentFactory FindComponentFactory(std::string_view name);
std::vector<std::string> RegisteredComponents();

#define LUMI_COMPONENT(Class)                                   \
 public:                                                        \
  static constexpr const char* kClassName = #Class;             \
  const char* ClassName() const override { return kClassName; } \
                                                                \
 private:

#define LUMI_REGISTER_COMPONENT(Class)                                                                           \
  namespace {                                                                                                    \
  const bool registered_##Class = [] {                                                                           \
    ::lumi::RegisterComponent(#Class,                                                                            \
                              []() -> std::unique_ptr<::lumi::Component> { return std::make_unique<Class>(); }); \
    return true;                                                                                                 \
  }();                                                                                                           \
  }

}  // namespace lumi
