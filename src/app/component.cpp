/*
 * Passes a component's enable changes and timed sequences to its object's engine, and keeps the
 * table of factories by class name.
 */
#include "app/component.h"

#include <map>

#include "app/engine.h"

namespace lumi {

Component::~Component() = default;

void Component::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (object_ && object_->engine()) object_->engine()->OnComponentEnabled(this, on);
}

// Without an object or engine, s is destroyed here and its body does not run.
void Component::StartCoroutine(Sequence s) {
  if (object_ && object_->engine()) object_->engine()->StartSequence(this, std::move(s));
}

void Component::StopAllCoroutines() {
  if (object_ && object_->engine()) object_->engine()->StopSequences(this);
}

namespace {
// A function-local static, so the map exists even for registrations that run during static
// initialisation.
std::map<std::string, ComponentFactory, std::less<>>& Registry() {
  static std::map<std::string, ComponentFactory, std::less<>> r;
  return r;
}
}  // namespace

void RegisterComponent(const char* name, ComponentFactory f) { Registry()[name] = f; }

ComponentFactory FindComponentFactory(std::string_view name) {
  auto it = Registry().find(name);
  return it == Registry().end() ? nullptr : it->second;
}

std::vector<std::string> RegisteredComponents() {
  std::vector<std::string> out;
  for (auto& [k, v] : Registry()) out.push_back(k);
  return out;
}

}  // namespace lumi
