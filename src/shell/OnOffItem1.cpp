#include "shell/OnOffItem1.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(OnOffItem1)

void OnOffItem1::Start() { RectT = &transform(); }

void OnOffItem1::Update() {
  if (!RectT) return;
  if (addS < 1)
    down = false;
  else if (addS > 1.05f)
    down = true;
  // The frame time is read once per step, as the two axes are stepped one after the other.
  float x, y;
  if (!down) {
    x = addS + 0.1f * Time::deltaTime();
    addS = x;
    y = x + 0.1f * Time::deltaTime();
    addS = y;
  } else {
    x = addS - 0.1f * Time::deltaTime();
    addS = x;
    y = x - 0.1f * Time::deltaTime();
    addS = y;
  }
  RectT->localScale = {x, y, 1};
}

}  // namespace lumi
