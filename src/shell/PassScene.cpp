#include "shell/PassScene.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(PassScene)

void PassScene::Awake() { SceneManager::LoadScene("결과보기"); }

}  // namespace lumi
