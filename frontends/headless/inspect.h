// A look into a running engine, as the headless protocol gives it: the `dump` and `prefs`
// answers and the objects a TARGET names. It brings the recording that its dump reports and
// attaches it to the engine: the dump reports what happened since (a launcher makes it before the
// engine starts, so that the first dump has the start-up's lines and first scene). Any front-end
// may use it (the browser's page reads its game through it).
#pragma once
#include <string>

#include "app/engine.h"
#include "app/recorder.h"

namespace lumi {

class Inspector {
 public:
  explicit Inspector(Engine& engine);
  Inspector(const Inspector&) = delete;
  Inspector& operator=(const Inspector&) = delete;

  // The `dump` answer: the objects, and everything recorded since the last dump.
  std::string Dump();
  // The `prefs` answer: every preference entry with its type.
  std::string Prefs();
  // The object a TARGET names (a path, a unique name, @Controller.Operation, @Controller.field/…),
  // or null with an error.
  GameObject* Resolve(const std::string& target, std::string& error);

 private:
  Engine& engine_;
  Recording recorded_;
};

}  // namespace lumi
