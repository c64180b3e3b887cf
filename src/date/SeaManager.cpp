#include "date/SeaManager.h"

#include "app/engine.h"
#include "audio/SoundManager.h"
#include "date/DateManager.h"
#include "shell/scene_names.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(SeaManager)

void SeaManager::Describe(Describer& d) {
  d.Field("ClossButton", &ClossButton);
  d.Op("SceneMove", [this] { SceneMove(); });
}

// The close button is the only way back to the date, so its countdown starts with the screen.
void SeaManager::Start() {
  if (!ClossButton) Debug::Log("동영상 화면에 닫기 버튼이 없습니다");
  StartCoroutine(ShowButton());
}

void SeaManager::SceneMove() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  DateManager::HandOver().seaScene4_1 = true;
  SceneManager::LoadScene(scene::kDate);
}

Sequence SeaManager::ShowButton() {
  co_await Seconds(4);
  if (ClossButton) ClossButton->SetActive(true);
}

}  // namespace lumi
