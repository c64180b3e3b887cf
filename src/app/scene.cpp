/*
 * Builds the object tree of a scene from JSON, and reads the references between objects back out
 * of the finished components. Building takes three passes: Builder creates all objects and
 * components, then fills component fields, then connects buttons, because a path or binding may
 * name something that comes later in the file. Errors travel as exceptions that gain an object
 * path on the way up, and BuildSceneObjects turns them into one message. Fields are reached
 * through each component's Describe, which hands typed slots to a Describer: one describer writes
 * values from JSON, another finds an operation by name, and others collect references or check
 * names.
 */
#include "app/scene.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>

#include "app/audio.h"
#include "app/component.h"
#include "app/engine.h"
#include "app/video.h"

namespace lumi {

using json = nlohmann::json;

namespace {

// Thrown for damage in the scene's content and kept inside this code: the places that know the
// object catch it and throw it again with the path in front, and BuildSceneObjects makes it the
// error text.
struct LoadError {
  std::string message;
};

[[noreturn]] void Fail(const std::string& m) { throw LoadError{m}; }

// Numbers of a scene file: a float within reach of any screen (canvas units, degrees, scales),
// an int within 32 bits and whole; anything else (1e308, 1e19 as a size) is damage.
constexpr double kReach = 1e6;
float ReadFloat(const json& j, const std::string& what) {
  if (!j.is_number()) Fail(what + " must be a number");
  const double v = j.get<double>();
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!(v >= -kReach && v <= kReach)) Fail(what + " is out of range");
  return static_cast<float>(v);
}
int ReadInt(const json& j, const std::string& what) {
  if (!j.is_number()) Fail(what + " must be a number");
  const double v = j.get<double>();
  // A double holds each 32-bit integer exactly, so the check loses nothing: 32 and 32.0 pass, 32.5
  // fails. The range has to be tested before the cast, which is undefined for values an int cannot
  // hold.
  if (!(v >= INT32_MIN && v <= INT32_MAX) || v != std::floor(v)) Fail(what + " must be a whole number within 32 bits");
  return static_cast<int>(v);
}
Vec2 ReadVec2(const json& j, const std::string& what) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) Fail(what + " must be [x, y]");
  return {ReadFloat(j[0], what), ReadFloat(j[1], what)};
}
Vec3 ReadVec3(const json& j, const std::string& what) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) Fail(what + " must be [x, y, z]");
  for (auto& v : j)
    if (!v.is_number()) Fail(what + " must hold numbers");
  // Two numbers are enough for a flat position: [10, 20] becomes (10, 20, 0).
  return {ReadFloat(j[0], what), ReadFloat(j[1], what), j.size() == 3 ? ReadFloat(j[2], what) : 0.0f};
}
Color ReadColor(const json& j, const std::string& what) {
  Color c;
  if (!j.is_string() || !ParseColor(j.get<std::string>(), c)) Fail(what + " must be \"#RRGGBB\" or \"#RRGGBBAA\"");
  return c;
}
TextAlign ReadAlign(const std::string& s) {
  static const std::pair<const char*, TextAlign> kNames[] = {
      {"upper-left", TextAlign::UpperLeft},   {"upper", TextAlign::UpperCenter},
      {"upper-right", TextAlign::UpperRight}, {"left", TextAlign::MiddleLeft},
      {"center", TextAlign::MiddleCenter},    {"right", TextAlign::MiddleRight},
      {"lower-left", TextAlign::LowerLeft},   {"lower", TextAlign::LowerCenter},
      {"lower-right", TextAlign::LowerRight}};
  for (auto& [n, a] : kNames)
    if (s == n) return a;
  Fail("unknown alignment \"" + s + "\"");
}

// Refuses keys the reader does not know, so a misspelt setting stops the load instead of being
// silently ignored. A new key must be added to the list of its reader as well as read there.
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, const std::string& what) {
  if (!j.is_object()) Fail(what + " must be an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (!ok) Fail(what + ": unknown key \"" + it.key() + "\"");
  }
}

// A component whose fields still wait to be filled. The pointer is borrowed, since the component's
// GameObject owns it, and the JSON is a copy.
struct PendingComponent {
  Component* component;
  json fields;
  std::string objectPath;
};

// Holds what the passes share: the list of top-level objects and the components waiting for their
// fields. Object has to have run for the whole scene before ResolveFields or ResolveBindings.
class Builder {
 public:
  Builder(Engine& e, const std::string& scene) : engine_(e), scene_(scene) {}

  // Objects nest at most this deep: the engine walks the tree recursively.
  static constexpr int kMaxDepth = 64;

  // Creates an object with its parts and components, then its children by recursion. The depth
  // starts at 1 for a top-level object, so 64 levels pass and the 65th fails.
  std::unique_ptr<GameObject> Object(const json& j, GameObject* parent, int depth = 1) {
    if (depth > kMaxDepth) Fail("objects are nested more than " + std::to_string(kMaxDepth) + " deep");
    if (!j.is_object()) Fail("an object entry is not a JSON object");
    CheckKeys(j,
              {"name", "tag", "active", "persistent", "rect", "image", "label", "button", "input", "components",
               "children", "comment"},
              "object");
    if (!j.contains("name") || !j["name"].is_string()) Fail("an object has no name");
    if (j.contains("comment") && !j["comment"].is_string())
      Fail("object " + j["name"].get<std::string>() + ": \"comment\" must be a text");
    auto o = std::make_unique<GameObject>(&engine_, j["name"].get<std::string>());
    std::string path = parent ? parent->Path() + "/" + o->name : o->name;
    // Covers the object's own parts and not its children, so an error from a child is not wrapped
    // again by each of its parents.
    try {
      if (j.contains("tag")) o->tag = j["tag"].get<std::string>();
      if (j.contains("active")) o->InitActive(j["active"].get<bool>());
      if (j.contains("rect")) Rect(j["rect"], o->transform);
      if (j.contains("image")) Img(j["image"], o->AddImage());
      if (j.contains("label")) Lbl(j["label"], o->AddLabel());
      if (j.contains("button")) Btn(j["button"], o->AddButton());
      if (j.contains("input")) In(j["input"], o->AddInput());
    } catch (const LoadError& e) {
      Fail("object " + path + ": " + e.message);
    } catch (const json::exception& e) {
      Fail("object " + path + ": " + e.what());
    }
    if (j.contains("components")) {
      if (!j["components"].is_array()) Fail("object " + path + ": components must be a list");
      for (const json& cj : j["components"]) {
        if (!cj.is_object() || !cj.contains("class") || !cj["class"].is_string())
          Fail("object " + path + ": a component without \"class\"");
        std::string cls = cj["class"].get<std::string>();
        ComponentFactory f = FindComponentFactory(cls);
        if (!f) Fail("object " + path + ": unknown component class \"" + cls + "\"");
        auto c = f();
        if (cj.contains("enabled")) c->InitEnabled(cj["enabled"].get<bool>());
        // The raw pointer is taken before ownership moves to the object, since ResolveFields needs
        // it later.
        Component* raw = c.get();
        o->AttachComponent(std::move(c));
        // Fields are put off because their paths may name objects that are not built yet. An entry
        // without "fields" waits with an empty object, so its component keeps its defaults.
        pending_.push_back({raw, cj.value("fields", json::object()), path});
      }
    }
    if (j.contains("children")) {
      if (!j["children"].is_array()) Fail("object " + path + ": children must be a list");
      GameObject* self = o.get();
      for (const json& cj : j["children"]) {
        auto child = Object(cj, self, depth + 1);
        self->AddChild(std::move(child));
      }
    }
    return o;
  }

  void Rect(const json& r, RectTransform& t) {
    CheckKeys(r, {"anchor", "anchorMin", "anchorMax", "pivot", "pos", "size", "scale", "rot", "stretch"}, "rect");
    // The general settings come before the special ones, so later keys win: "stretch" with
    // "anchorMax": [1, 0.5] gives anchors (0, 0) and (1, 0.5). A key left out keeps the
    // transform's own default.
    if (r.contains("stretch") && r["stretch"].get<bool>()) {
      t.anchorMin = {0, 0};
      t.anchorMax = {1, 1};
    }
    if (r.contains("anchor")) t.anchorMin = t.anchorMax = ReadVec2(r["anchor"], "anchor");
    if (r.contains("anchorMin")) t.anchorMin = ReadVec2(r["anchorMin"], "anchorMin");
    if (r.contains("anchorMax")) t.anchorMax = ReadVec2(r["anchorMax"], "anchorMax");
    if (r.contains("pivot")) t.pivot = ReadVec2(r["pivot"], "pivot");
    if (r.contains("pos")) t.localPosition = ReadVec3(r["pos"], "pos");
    if (r.contains("size")) t.size = ReadVec2(r["size"], "size");
    if (r.contains("scale")) t.localScale = ReadVec3(r["scale"], "scale");
    if (r.contains("rot")) t.rotation = ReadFloat(r["rot"], "rot");
  }

  void Img(const json& j, Image& im) {
    CheckKeys(j, {"sprite", "color", "enabled", "raycast", "preserveAspect", "radius", "fallback"}, "image");
    if (j.contains("sprite")) im.sprite = SpriteOf(j["sprite"].get<std::string>());
    if (j.contains("color")) im.color = ReadColor(j["color"], "image color");
    if (j.contains("enabled")) im.enabled = j["enabled"].get<bool>();
    if (j.contains("raycast")) im.raycastTarget = j["raycast"].get<bool>();
    if (j.contains("preserveAspect")) im.preserveAspect = j["preserveAspect"].get<bool>();
    if (j.contains("radius")) im.cornerRadius = ReadFloat(j["radius"], "radius");
    if (j.contains("fallback")) {
      im.fallback = j["fallback"].get<std::string>();
      // The handle is dropped on purpose: the call makes a missing fallback picture fail the load
      // now rather than when it is needed.
      SpriteOf(im.fallback);
    }
  }

  void Lbl(const json& j, Label& l) {
    CheckKeys(j, {"text", "size", "color", "align", "bold", "enabled", "wrap", "lineSpacing"}, "label");
    if (j.contains("text")) l.text = j["text"].get<std::string>();
    if (j.contains("size")) l.fontSize = ReadInt(j["size"], "label size");
    if (j.contains("color")) l.color = ReadColor(j["color"], "label color");
    if (j.contains("align")) l.alignment = ReadAlign(j["align"].get<std::string>());
    if (j.contains("bold")) l.bold = j["bold"].get<bool>();
    if (j.contains("enabled")) l.enabled = j["enabled"].get<bool>();
    if (j.contains("wrap")) l.wrap = j["wrap"].get<bool>();
    if (j.contains("lineSpacing")) l.lineSpacing = ReadFloat(j["lineSpacing"], "lineSpacing");
  }

  void Btn(const json& j, Button& b) {
    CheckKeys(j, {"binding", "interactable", "caption"}, "button");
    if (j.contains("binding")) b.binding = j["binding"].get<std::string>();
    if (j.contains("caption")) b.caption = j["caption"].get<std::string>();
    if (j.contains("interactable")) b.interactable = j["interactable"].get<bool>();
  }

  void In(const json& j, TextInput& in) {
    CheckKeys(j, {"text", "placeholder", "limit"}, "input");
    // The limit is set before the text, so SetText already runs under it.
    if (j.contains("limit")) in.characterLimit = ReadInt(j["limit"], "input limit");
    if (j.contains("placeholder")) in.placeholder = j["placeholder"].get<std::string>();
    if (j.contains("text")) in.SetText(j["text"].get<std::string>());
  }

  // Stricter than LoadSprite, which gives a handle with an empty file for an unknown key: here an
  // unknown picture stops the load. An empty key means no picture.
  Sprite SpriteOf(const std::string& key) {
    if (key.empty()) return nullptr;
    if (!engine_.resources().HasSprite(key)) Fail("missing picture \"" + key + "\"");
    return engine_.resources().LoadSprite(key);
  }

  // Borrowed from BuildSceneObjects and set before any lookup, as FindObject and FindClass
  // dereference it without a check. It points at the list itself, so it stays valid while the list
  // grows.
  std::vector<std::unique_ptr<GameObject>>* roots = nullptr;

  // Looks up a path from the top: "Menu/Panel/Title" picks the root "Menu" and asks it for
  // "Panel/Title".
  GameObject* FindObject(const std::string& path) {
    if (path.empty()) return nullptr;
    std::string head = path.substr(0, path.find('/'));
    std::string rest = path.find('/') == std::string::npos ? "" : path.substr(path.find('/') + 1);
    auto search = [&](const std::vector<std::unique_ptr<GameObject>>& list) -> GameObject* {
      // The first root with the name decides: when the rest of the path is not below it, later
      // roots of the same name in this list are not tried.
      for (auto& r : list)
        if (r->name == head) return rest.empty() ? r.get() : r->Find(rest);
      return nullptr;
    };
    // The scene's own objects come first, so they hide persistent ones with the same path.
    if (GameObject* o = search(*roots)) return o;
    return search(engine_.PersistentRoots());
  }

  // Lets each waiting component describe its fields to a FieldResolver, which writes the values
  // straight into the component.
  void ResolveFields() {
    for (auto& p : pending_) {
      FieldResolver r(*this, p);
      try {
        if (!p.fields.is_object()) Fail("fields must be an object");
        p.component->Describe(r);
        // Describe offers the fields the component has, so a key that was never asked for is a
        // misspelling or a leftover. This can be known only after Describe returns.
        for (auto it = p.fields.begin(); it != p.fields.end(); ++it)
          if (!r.seen.count(it.key()))
            Fail(std::string("no field \"") + it.key() + "\" in " + p.component->ClassName());
      } catch (const LoadError& e) {
        // `current` names the field being read when the error came. It is empty when the complaint
        // is about the fields as a whole, and the dot is then left out.
        Fail("object " + p.objectPath + ", " + p.component->ClassName() + (r.current.empty() ? "" : "." + r.current) +
             ": " + e.message);
      } catch (const json::exception& e) {
        Fail("object " + p.objectPath + ", " + p.component->ClassName() + "." + r.current + ": " + e.what());
      }
    }
  }

  // Button bindings: "Class.Operation" on the first component of that class in the scene.
  void ResolveBindings(GameObject& o) {
    if (o.button && !o.button->binding.empty()) {
      const std::string& b = o.button->binding;
      // The first dot splits the binding: "Shop.Open" gives the class "Shop" and the operation
      // "Open".
      auto dot = b.find('.');
      if (dot == std::string::npos) Fail("object " + o.Path() + ": binding \"" + b + "\" is not Class.Operation");
      std::string cls = b.substr(0, dot), op = b.substr(dot + 1);
      Component* target = FindClass(cls);
      if (!target) Fail("object " + o.Path() + ": binding \"" + b + "\": no " + cls + " in the scene");
      // Describe offers the operations one by one, and the finder keeps the callable whose name
      // fits. An empty callable afterwards means the class has no such operation.
      OpFinder f(op);
      target->Describe(f);
      if (!f.fn) Fail("object " + o.Path() + ": binding \"" + b + "\": " + cls + " has no operation " + op);
      o.button->onClick = f.fn;
      o.button->target = target;
    }
    for (auto& c : o.children()) ResolveBindings(*c);
  }

  // Searches depth first, an object's own components before its children, and the scene before the
  // persistent objects. With several components of one class, this order decides which one a
  // button gets.
  Component* FindClass(const std::string& cls) {
    Component* found = nullptr;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
      // Ends the rest of the walk once something is found. Without it a later match would replace
      // the first.
      if (found) return;
      for (auto& c : g.components())
        if (cls == c->ClassName()) {
          found = c.get();
          return;
        }
      for (auto& ch : g.children()) walk(*ch);
    };
    for (auto& r : *roots) walk(*r);
    for (auto& r : engine_.PersistentRoots()) walk(*r);
    return found;
  }

 private:
  // A describer that ignores fields and keeps the first operation with the wanted name.
  struct OpFinder : Describer {
    explicit OpFinder(std::string n) : name(std::move(n)) {}
    void Field(std::string_view, FieldSlot) override {}
    void Op(std::string_view n, std::function<void()> f) override {
      if (n == name && !fn) fn = std::move(f);
    }
    std::string name;
    std::function<void()> fn;
  };

  // Writes JSON values into the slots of one component. `seen` gathers the fields that were used,
  // for the check in ResolveFields, and `current` the one in progress, for messages.
  struct FieldResolver : Describer {
    FieldResolver(Builder& b, PendingComponent& p) : b(b), p(p) {}
    Builder& b;
    PendingComponent& p;
    std::set<std::string> seen;
    std::string current;

    void Op(std::string_view, std::function<void()>) override {}

    GameObject* Obj(const json& v) {
      if (v.is_null()) return nullptr;
      if (!v.is_string()) Fail("expected an object path");
      std::string path = v.get<std::string>();
      // Null and "" both clear a reference on purpose, while a path that leads nowhere is an
      // error.
      if (path.empty()) return nullptr;
      GameObject* o = b.FindObject(path);
      if (!o) Fail("no object \"" + path + "\"");
      return o;
    }
    template <typename Part>
    Part* PartOf(const json& v, std::optional<Part> GameObject::*member, const char* what) {
      GameObject* o = Obj(v);
      if (!o) return nullptr;
      auto& opt = o->*member;
      if (!opt) Fail("object \"" + o->Path() + "\" has no " + what);
      // Points into the object's own optional, so the pointer holds as long as the object lives
      // and keeps that part. Objects stay in place when their unique_ptr moves between lists.
      return &*opt;
    }
    template <typename C>
    C* ComponentOf(const json& v) {
      GameObject* o = Obj(v);
      if (!o) return nullptr;
      C* c = o->GetComponent<C>();
      if (!c) Fail("object \"" + o->Path() + "\" has no " + C::kClassName);
      return c;
    }
    template <typename T, typename F>
    void List(const json& v, std::vector<T>& out, F one) {
      if (!v.is_array()) Fail("expected a list");
      // The list replaces any default content. Order and length follow the JSON, and a null entry
      // stays as a null element, so positions keep their meaning.
      out.clear();
      for (auto& e : v) out.push_back(one(e));
    }
    Sprite SpriteKey(const json& v) {
      if (v.is_null()) return nullptr;
      return b.SpriteOf(v.get<std::string>());
    }
    std::string Str(const json& v) {
      std::string s = v.get<std::string>();
      const std::string pre = "$settings.";
      // A text that starts with the prefix is replaced by a setting: "$settings.title" looks up
      // "title". An unknown name fails the load rather than showing the raw text.
      if (s.compare(0, pre.size(), pre) == 0) {
        auto val = b.engine_.settings().Lookup(s.substr(pre.size()));
        if (!val) Fail("unknown setting \"" + s.substr(pre.size()) + "\"");
        return *val;
      }
      return s;
    }

    void Field(std::string_view name, FieldSlot slot) override {
      auto it = p.fields.find(std::string(name));
      // A field the scene does not mention keeps the value the component was created with.
      if (it == p.fields.end()) return;
      current = std::string(name);
      seen.insert(current);
      const json& v = *it;
      // The slot's type picks the branch at compile time. A new slot type needs its own branch
      // here: without one its value would count as seen and be dropped without an error.
      std::visit(
          [&](auto&& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, GameObject**>)
              *s = Obj(v);
            else if constexpr (std::is_same_v<S, Label**>)
              *s = PartOf(v, &GameObject::label, "label");
            else if constexpr (std::is_same_v<S, Image**>)
              *s = PartOf(v, &GameObject::image, "image");
            else if constexpr (std::is_same_v<S, Button**>)
              *s = PartOf(v, &GameObject::button, "button");
            else if constexpr (std::is_same_v<S, TextInput**>)
              *s = PartOf(v, &GameObject::input, "text input");
            else if constexpr (std::is_same_v<S, RectTransform**>) {
              // Unlike the optional parts, the transform belongs to every object, so there is no
              // missing part to report.
              GameObject* o = Obj(v);
              *s = o ? &o->transform : nullptr;
            } else if constexpr (std::is_same_v<S, AudioSource**>)
              *s = ComponentOf<AudioSource>(v);
            else if constexpr (std::is_same_v<S, VideoPlayer**>)
              *s = ComponentOf<VideoPlayer>(v);
            else if constexpr (std::is_same_v<S, std::vector<GameObject*>*>)
              List(v, *s, [&](const json& e) { return Obj(e); });
            else if constexpr (std::is_same_v<S, std::vector<Label*>*>)
              List(v, *s, [&](const json& e) { return PartOf(e, &GameObject::label, "label"); });
            else if constexpr (std::is_same_v<S, std::vector<Image*>*>)
              List(v, *s, [&](const json& e) { return PartOf(e, &GameObject::image, "image"); });
            else if constexpr (std::is_same_v<S, std::vector<Button*>*>)
              List(v, *s, [&](const json& e) { return PartOf(e, &GameObject::button, "button"); });
            else if constexpr (std::is_same_v<S, std::vector<TextInput*>*>)
              List(v, *s, [&](const json& e) { return PartOf(e, &GameObject::input, "text input"); });
            else if constexpr (std::is_same_v<S, std::vector<RectTransform*>*>)
              List(v, *s, [&](const json& e) {
                GameObject* o = Obj(e);
                return o ? &o->transform : nullptr;
              });
            else if constexpr (std::is_same_v<S, Sprite*>)
              *s = SpriteKey(v);
            else if constexpr (std::is_same_v<S, std::vector<Sprite>*>) {
              // A text stands for a whole folder: "folder:faces" takes the pictures directly
              // inside "faces", sorted by key. A folder without pictures is an error, while an
              // explicit empty list is accepted.
              if (v.is_string()) {
                std::string spec = v.get<std::string>();
                const std::string pre = "folder:";
                if (spec.compare(0, pre.size(), pre) != 0) Fail("expected a list of pictures or \"folder:NAME\"");
                s->clear();
                for (auto& k : b.engine_.resources().SpriteKeysIn(spec.substr(pre.size())))
                  s->push_back(b.engine_.resources().LoadSprite(k));
                if (s->empty()) Fail("no pictures in folder \"" + spec.substr(pre.size()) + "\"");
              } else {
                List(v, *s, [&](const json& e) { return SpriteKey(e); });
              }
            } else if constexpr (std::is_same_v<S, AudioClip*>) {
              std::string key = v.is_null() ? "" : v.get<std::string>();
              // The check has to come before LoadClip, which would answer an unknown key with a
              // handle that has no file. An empty key passes and gives null.
              if (!key.empty() && !b.engine_.resources().HasClip(key)) Fail("missing sound \"" + key + "\"");
              *s = b.engine_.resources().LoadClip(key);
            } else if constexpr (std::is_same_v<S, VideoClip*>) {
              std::string key = v.is_null() ? "" : v.get<std::string>();
              if (!key.empty() && !b.engine_.resources().HasVideo(key)) Fail("missing clip \"" + key + "\"");
              *s = b.engine_.resources().LoadVideo(key);
            } else if constexpr (std::is_same_v<S, std::string*>)
              *s = Str(v);
            else if constexpr (std::is_same_v<S, int*>)
              *s = ReadInt(v, "the value");
            else if constexpr (std::is_same_v<S, float*>)
              *s = ReadFloat(v, "the value");
            else if constexpr (std::is_same_v<S, bool*>)
              *s = v.get<bool>();
            else if constexpr (std::is_same_v<S, ComponentSlot>) {
              GameObject* o = Obj(v);
              // Leaves the lambda and not Field, so `current` is still cleared below. The slot
              // keeps its earlier value.
              if (!o) return;
              // The slot itself judges what fits: components are offered in order until set
              // accepts one.
              for (auto& c : o->components())
                if (s.set(c.get())) return;
              Fail("object \"" + o->Path() + "\" has no " + s.className);
            }
          },
          slot);
      // Reached only when the value was read. After an exception the name stays, for the message
      // in ResolveFields.
      current.clear();
    }
  };

  Engine& engine_;
  std::string scene_;
  std::vector<PendingComponent> pending_;
};

}  // namespace

// Builds everything in a local list and hands it to `out` at the end, so a failed load passes on
// no half-built scene. An error found after parsing also empties `out`.
bool BuildSceneObjects(Engine& engine, const std::string& scene_name, const std::string& json_text, BuiltScene& out,
                       std::string& error) {
  // With exceptions switched off, broken text gives a discarded value, which is tested apart from
  // the errors in well-formed JSON below.
  json doc = json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) {
    error = "scene " + scene_name + ": not valid JSON";
    return false;
  }
  try {
    if (!doc.is_object()) Fail("the file is not a JSON object");
    CheckKeys(doc, {"name", "objects", "comment"}, "scene");
    for (const char* key : {"name", "comment"})
      if (doc.contains(key) && !doc[key].is_string()) Fail(std::string("\"") + key + "\" must be a text");
    if (!doc.contains("objects") || !doc["objects"].is_array()) Fail("no \"objects\" list");
    Builder b(engine, scene_name);
    std::vector<std::unique_ptr<GameObject>> all;
    b.roots = &all;
    for (const json& oj : doc["objects"]) {
      bool persistent = oj.is_object() && oj.value("persistent", false);
      if (persistent) {
        std::string n = oj.value("name", "");
        bool exists = false;
        // An object that persists already is skipped before it is built, with its whole subtree.
        // Paths and bindings of the new scene still reach the living one, since FindObject and
        // FindClass search the persistent roots too.
        for (auto& p : engine.PersistentRoots()) exists = exists || p->name == n;
        for (auto& p : out.newPersistent) exists = exists || p->name == n;
        if (exists) continue;  // the one kept from an earlier scene stays
        auto o = b.Object(oj, nullptr);
        o->InitPersistent();
        all.push_back(std::move(o));
      } else {
        all.push_back(b.Object(oj, nullptr));
      }
    }
    // Fields and bindings wait until the loop above is done, so an object may refer to one further
    // down the file.
    b.ResolveFields();
    for (auto& r : all) b.ResolveBindings(*r);
    // Persistent and ordinary objects stay in one list up to here because the lookups search it
    // through `roots`. This empties the list's pointers, so it has to come after the last lookup.
    for (auto& r : all) (r->persistent() ? out.newPersistent : out.roots).push_back(std::move(r));
    return true;
  } catch (const LoadError& e) {
    error = "scene " + scene_name + ", " + e.message;
  } catch (const json::exception& e) {
    error = "scene " + scene_name + ": " + e.what();
  }
  out = BuiltScene{};
  return false;
}

namespace {
// Reads the slots that FieldResolver writes and reports each object they refer to, under a name
// such as "Shop.title". The callback is held by reference and must outlive the collector.
struct RefCollector : Describer {
  const std::function<void(const GameObject*, const std::string&)>& each;
  std::string cls;
  explicit RefCollector(const std::function<void(const GameObject*, const std::string&)>& e) : each(e) {}
  void Op(std::string_view, std::function<void()>) override {}
  template <typename P>
  static const GameObject* Owner(P* p) {
    if constexpr (std::is_same_v<P, GameObject>)
      return p;
    else if constexpr (std::is_same_v<P, RectTransform>)
      return p ? p->gameObject() : nullptr;
    else if constexpr (std::is_base_of_v<Component, P>)
      return p ? p->gameObject() : nullptr;
    else
      return p ? p->gameObject : nullptr;
  }
  void Field(std::string_view name, FieldSlot slot) override {
    std::string base = cls + "." + std::string(name);
    std::visit(
        [&](auto&& s) {
          using S = std::decay_t<decltype(s)>;
          // A pointer to a pointer is a single reference. Null ones are not reported.
          if constexpr (std::is_pointer_v<S> && std::is_pointer_v<std::remove_pointer_t<S>>) {
            if (*s) each(Owner(*s), base);
          } else if constexpr (std::is_same_v<S, ComponentSlot>) {
            if (Component* c = s.get()) each(c->gameObject(), base);
          } else if constexpr (std::is_pointer_v<S>) {
            using V = std::remove_pointer_t<S>;
            // Picks out the list slots by what they can do. std::string also has size and indexing
            // and is excluded by name; lists of sprites fall out below, as their elements are
            // handles and not raw pointers.
            if constexpr (requires(V v) {
                            v.size();
                            v[0];
                          } &&
                          !std::is_same_v<V, std::string>) {
              using E = std::decay_t<decltype((*s)[0])>;
              if constexpr (std::is_pointer_v<E>)
                for (std::size_t i = 0; i < s->size(); ++i)
                  if ((*s)[i]) each(Owner((*s)[i]), base + "[" + std::to_string(i) + "]");
            }
          }
        },
        slot);
  }
};

// Visits an object before its children and does not look at whether it is active.
void Walk(GameObject& o, const std::function<void(GameObject&)>& fn) {
  fn(o);
  for (auto& c : o.children()) Walk(*c, fn);
}
}  // namespace

// Reports the references held by components anywhere below root, root included. The objects they
// lead to may lie outside it, and one object is reported once for each field that refers to it.
void CollectReferences(GameObject& root, const std::function<void(const GameObject*, const std::string&)>& each) {
  RefCollector rc(each);
  Walk(root, [&](GameObject& o) {
    for (auto& c : o.components()) {
      // One collector serves all components, so the class name has to be set before each Describe
      // or the reports would carry the previous one.
      rc.cls = c->ClassName();
      c->Describe(rc);
    }
  });
}

// Finds the object a spec such as "Shop.title" or "Shop.items[2]" refers to, by collecting the
// component's references and comparing their names with the spec. On null, `error` says why; on
// success it is left alone.
GameObject* ResolveFieldTarget(Engine& engine, const std::string& spec, std::string& error) {
  auto dot = spec.find('.');
  if (dot == std::string::npos) {
    error = "expected Controller.field";
    return nullptr;
  }
  std::string cls = spec.substr(0, dot), field = spec.substr(dot + 1);
  Component* c = engine.FindComponentByClass(cls);
  if (!c) {
    error = "no " + cls + " in the scene";
    return nullptr;
  }
  GameObject* found = nullptr;
  bool named = false;
  std::function<void(const GameObject*, const std::string&)> each = [&](const GameObject* o, const std::string& n) {
    // List elements are reported with their index, so "Shop.items" alone matches none of them. The
    // cast drops the const that the callback's signature adds.
    if (!found && n == spec) found = const_cast<GameObject*>(o);
  };
  RefCollector rc(each);
  rc.cls = cls;
  // Runs beside the collector because a null reference is never reported: without it, an empty
  // field and a misspelt one would look the same.
  struct NameCheck : Describer {
    std::string want;
    bool* named;
    void Field(std::string_view n, FieldSlot) override {
      // Accepts the plain name or the name followed by '[': for "items[2]" the field "items" fits,
      // as the character at position 5 is '['. For "itemsOld" it does not.
      if (want == n || (want.size() > n.size() && want.compare(0, n.size(), n) == 0 && want[n.size()] == '['))
        *named = true;
    }
    void Op(std::string_view, std::function<void()>) override {}
  } nc;
  nc.want = field;
  nc.named = &named;
  c->Describe(nc);
  c->Describe(rc);
  if (!found) error = named ? spec + " references no object" : cls + " has no field " + field;
  return found;
}

}  // namespace lumi
