/*
 * Loads the result screen as soon as the component wakes.
 */
#include "shell/PassScene.h"

#include "app/engine.h"
#include "shell/scene_names.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(PassScene)

void PassScene::Awake() { SceneManager::LoadScene(scene::kResults); }

}  // namespace lumi
