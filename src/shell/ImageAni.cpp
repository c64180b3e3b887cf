/*
 * Makes an object pulse: after a random delay, one endless coroutine grows its scale for 30 frames
 * and shrinks it for the next 30.
 */
#include "shell/ImageAni.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(ImageAni)

void ImageAni::Start() {
  RectT = &transform();
  count = 0;
  StartCoroutine(Breathe(Random::Range(0.1f, 1.5f)));
}

Sequence ImageAni::Breathe(float delay) {
  co_await Seconds(delay);
  for (;;) {
    count += 0.5f;
    float x, y;
    if (count <= 15) {
      // addS carries the scale between frames and moves twice in each, so y is one step ahead of
      // x.
      x = addS + 0.03f * Time::deltaTime();
      addS = x;
      y = x + 0.03f * Time::deltaTime();
      addS = y;
    } else {
      x = addS - 0.03f * Time::deltaTime();
      addS = x;
      y = x - 0.03f * Time::deltaTime();
      addS = y;
    }
    RectT->localScale = {x, y, 1};
    if (count >= 30) count = 0;
    co_await NextFrame();
  }
}

}  // namespace lumi
