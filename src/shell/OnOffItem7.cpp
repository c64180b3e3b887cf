/*
 * Turns its element by an angle that grows with the frame time, whatever the frame rate.
 */
#include "shell/OnOffItem7.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(OnOffItem7)

void OnOffItem7::Start() { RectT = &transform(); }

void OnOffItem7::Update() {
  if (!RectT) return;
  addS += 120.0f * Time::deltaTime();
  RectT->rotation = addS;
}

}  // namespace lumi
