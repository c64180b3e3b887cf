// Scene files: a JSON tree of screen objects with their UI parts and components.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/object.h"

namespace lumi {

class Engine;

struct BuiltScene {
  std::vector<std::unique_ptr<GameObject>> roots;
  std::vector<std::unique_ptr<GameObject>> newPersistent;  // to keep across scenes
};

// Builds the objects of a scene file. Every component field and button binding is resolved;
// anything that does not resolve is an error naming the scene, the object and the field.
bool BuildSceneObjects(Engine& engine, const std::string& scene_name, const std::string& json_text, BuiltScene& out,
                       std::string& error);

// For each field of every component that references an object: "Class.field" or "Class.field[i]".
void CollectReferences(GameObject& root, const std::function<void(const GameObject*, const std::string&)>& each);

// The object a controller field names: "Class.field", "Class.field[2]".
GameObject* ResolveFieldTarget(Engine& engine, const std::string& spec, std::string& error);

}  // namespace lumi
