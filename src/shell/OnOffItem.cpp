/*
 * Scales an element up by a counter advanced once a frame: about six frames of waiting, then about
 * 25 of growth at 0.04 each.
 */
#include "shell/OnOffItem.h"

#include "audio/SoundManager.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(OnOffItem)

OnOffItem* OnOffItem::instance = nullptr;

void OnOffItem::Awake() { instance = this; }

void OnOffItem::Start() {
  addS = -0.3f;
  SoundManager::Play(*this, &SoundManager::ChoiceButton, 0.3f);
  SoundManager::Play(*this, &SoundManager::Result, 1);
  RectT = &transform();
  RectT->localScale = {0, 0, 0};
}

void OnOffItem::Update() {
  if (!RectT) return;
  if (addS < 0) addS += 0.05f;
  if (addS < 0) return;
  if (addS < 1) {
    float x = addS + 0.02f;
    float y = x + 0.02f;
    addS = y;
    RectT->localScale = {x, y, 1};
  } else {
    // The last growth step can pass 1, so the exact size is set here.
    RectT->localScale = {1, 1, 1};
  }
}

void OnOffItem::OnDestroy() {
  if (instance == this) instance = nullptr;
}

}  // namespace lumi
