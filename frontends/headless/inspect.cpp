/*
 * Describes a running engine as JSON and finds the object that a piece of text names. The
 * constructor hooks a recording into the engine, and from then on events gather there between
 * dumps. Dump reads the objects afresh but takes the events out of the recording, so calling it
 * has an effect on the next dump, while Prefs and Resolve only look things up.
 */
#include "headless/inspect.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "app/ad_sdk.h"
#include "app/scene.h"
#include "app/text.h"

namespace lumi {

using ojson = nlohmann::ordered_json;

namespace {

// Floats as their shortest decimal form (0.6, not 0.6000000238418579).
double Num(float f) {
  char buf[32];
#if defined(__EMSCRIPTEN__)
  // The web toolchain's library has no floating-point to_chars: the shortest %g that reads back.
  for (int digits = 1; digits <= 9; ++digits) {
    // Tries one digit more each time until the text reads back as the same float: 0.6 is done at
    // one digit, and nine are enough for any finite float.
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (static_cast<float>(std::strtod(buf, nullptr)) == f) break;
  }
#else
  // to_chars writes no terminator, and strtod below needs one.
  auto r = std::to_chars(buf, buf + sizeof buf, f);
  *r.ptr = '\0';
#endif
  // Reading the short text as a double is what makes the JSON say 0.6; widening the float directly
  // would keep its rounding error.
  return std::strtod(buf, nullptr);
}
ojson Vec(Vec3 v) { return ojson::array({Num(v.x), Num(v.y), Num(v.z)}); }
ojson Col(Color c) { return ojson::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)}); }

// `taken.second` is the number of events that were left out. With 3 sounds the log gains "(3 more
// sounds were not recorded)"; with 0 it gains nothing.
template <typename T>
void AddDropped(ojson& log, const char* what, const std::pair<std::vector<T>, std::size_t>& taken) {
  if (taken.second > 0) log.push_back("(" + std::to_string(taken.second) + " more " + what + " were not recorded)");
}
}  // namespace

// The engine is handed the address of recorded_, so an Inspector has to stay where it was built.
Inspector::Inspector(Engine& engine) : engine_(engine) { engine_.AddObserver(&recorded_); }

// The form of the target decides the search: a leading @ means a binding or a field, a slash means
// a path, and anything else is a name. On null, `error` says why.
GameObject* Inspector::Resolve(const std::string& target, std::string& error) {
  if (target.empty()) {
    error = "no target";
    return nullptr;
  }
  if (target[0] == '@') {
    std::string spec = target.substr(1);
    // Splits at the first slash: "@A.b/c/d" gives the head "A.b" and the rest "c/d". With a rest,
    // the button search is skipped.
    std::string head = spec.substr(0, spec.find('/'));
    std::string rest = spec.find('/') == std::string::npos ? "" : spec.substr(spec.find('/') + 1);
    if (rest.empty()) {
      // A button bound to Controller.Operation: the active one first.
      GameObject* any = nullptr;
      GameObject* active = nullptr;
      engine_.ForEachObject([&](GameObject& o) {
        if (o.button && o.button->binding == head) {
          if (!any) any = &o;
          if (!active && o.activeInHierarchy()) active = &o;
        }
      });
      // A button wins over a field of the same name. An inactive one is returned only when no
      // active one has the binding.
      if (active || any) return active ? active : any;
    }
    std::string why;
    GameObject* o = ResolveFieldTarget(engine_, head, why);
    if (!o) {
      error = "no button bound to " + head + " and " + why;
      return nullptr;
    }
    if (!rest.empty()) {
      GameObject* c = o->Find(rest);
      if (!c) {
        error = "no object " + rest + " under " + o->Path();
        return nullptr;
      }
      return c;
    }
    return o;
  }
  if (target.find('/') != std::string::npos) {
    GameObject* o = engine_.FindPath(target);
    if (!o) error = "no object at path " + target;
    return o;
  }
  auto found = engine_.FindByName(target);
  // A single match is returned even when inactive. Among several, exactly one must be active: of
  // three with one active, that one is meant, but with none or two active the name is refused.
  if (found.size() == 1) return found[0];
  if (found.empty()) {
    error = "no object named " + target;
    return nullptr;
  }
  GameObject* active = nullptr;
  int n_active = 0;
  for (auto* o : found)
    if (o->activeInHierarchy()) {
      active = o;
      ++n_active;
    }
  if (n_active == 1) return active;
  error = "the name " + target + " is not unique; use a path";
  return nullptr;
}

std::string Inspector::Dump() {
  // References turned round: for each object, the names under which others refer to it.
  std::map<const GameObject*, std::vector<std::string>> refs;
  auto collect = [&](const std::vector<std::unique_ptr<GameObject>>& list) {
    for (auto& r : list)
      CollectReferences(*r, [&](const GameObject* o, const std::string& n) { refs[o].push_back(n); });
  };
  // Both sets of roots are gathered before any object is written, because an object's references
  // may come from a tree that is walked later.
  collect(engine_.Roots());
  collect(engine_.PersistentRoots());

  ojson objects = ojson::array();
  engine_.ForEachObject([&](GameObject& o) {
    if (o.destroyed()) return;
    ojson j;
    j["path"] = o.Path();
    j["name"] = o.name;
    j["tag"] = o.tag;
    j["active"] = o.activeInHierarchy();
    // Keys without a value are written as null rather than left out, so each object has the same
    // keys. An input's text takes precedence over a label's.
    if (o.input)
      j["text"] = o.input->text;
    else if (o.label)
      j["text"] = o.label->text;
    else
      j["text"] = nullptr;
    if (o.image && o.image->sprite)
      j["sprite"] = o.image->sprite->key;
    else
      j["sprite"] = nullptr;
    if (o.image)
      j["enabled"] = o.image->enabled;
    else if (o.label)
      j["enabled"] = o.label->enabled;
    else
      j["enabled"] = nullptr;
    j["scale"] = Vec(o.transform.localScale);
    j["position"] = Vec(o.transform.localPosition);
    if (o.image)
      j["color"] = Col(o.image->color);
    else if (o.label)
      j["color"] = Col(o.label->color);
    else
      j["color"] = nullptr;
    j["binding"] = o.button ? ojson(o.button->binding) : ojson(nullptr);
    auto it = refs.find(&o);
    j["refs"] = it == refs.end() ? ojson::array() : ojson(it->second);
    objects.push_back(std::move(j));
  });

  ojson d;
  d["scene"] = engine_.SceneName();
  d["frame"] = engine_.frameCount();
  d["objects"] = std::move(objects);
  ojson log = ojson::array();
  // Each Take gives the recorded events and the number left out. The sounds are taken before the
  // log is built because their count is reported in it.
  auto sounds = recorded_.sounds.Take();
  ojson js = ojson::array();
  for (auto& s : sounds.first) js.push_back({{"clip", s.clip}, {"volume", Num(s.volume)}});
  d["sounds"] = std::move(js);
  auto lines = recorded_.logs.Take();
  for (auto& l : lines.first) log.push_back(text::Sanitize(l));
  AddDropped(log, "log lines", lines);
  AddDropped(log, "sounds", sounds);
  auto urls = recorded_.urls.Take();
  auto shares = recorded_.shares.Take();
  auto ads = recorded_.adCalls.Take();
  auto loads = recorded_.loads.Take();
  AddDropped(log, "addresses", urls);
  AddDropped(log, "shares", shares);
  AddDropped(log, "ad calls", ads);
  AddDropped(log, "scene loads", loads);
  d["log"] = std::move(log);
  d["urls"] = urls.first;
  ojson sh = ojson::array();
  for (auto& s : shares.first) {
    ojson one = {{"subject", s.subject}, {"title", s.title}, {"text", s.text}};
    if (!s.card.empty()) one["card"] = s.card;  // the saved result card's path, when one was made
    sh.push_back(std::move(one));
  }
  d["shares"] = std::move(sh);
  d["ads"] = ads.first;
  d["loads"] = loads.first;
  d["ad_showing"] = engine_.ads().InterstitialShowing();
  // An indent of -1 keeps the answer on one line, as the protocol needs, and invalid UTF-8 is
  // replaced instead of making dump throw.
  return d.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

std::string Inspector::Prefs() {
  ojson entries = ojson::object();
  // Whatever is not an int32 is read as a string. A further value type would need its own branch,
  // since std::get throws on a mismatch.
  for (auto& [k, v] : engine_.prefs().All()) {
    if (auto* i = std::get_if<int32_t>(&v))
      entries[k] = {{"type", "int"}, {"value", *i}};
    else
      entries[k] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
  }
  ojson p;
  p["entries"] = std::move(entries);
  return p.dump(-1, ' ', false, ojson::error_handler_t::replace);
}

}  // namespace lumi
