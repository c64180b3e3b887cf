// One frame of the movements both date controllers make: the screen's fade, the pop of a choice
// panel and the pulse of the ringing phone. The date screen moves by a rate per second of the
// frame; the older room scene (DateManager1) by a fixed amount per frame, `units` = 1.
#pragma once
#include "app/core.h"
#include "app/object.h"

namespace lumi::date {

// The darkness `alpha` moves by `rate` × `units` towards `target` (0 clear, 1 black) and is
// painted; true in the frame it gets there, where it is held.
inline bool FadeStep(Image& fade, float& alpha, float target, float rate, float units) {
  if (target > 0)
    alpha += units * rate;
  else
    alpha -= units * rate;
  fade.color = Color::Black(alpha);
  const bool there = target > 0 ? alpha >= target : alpha <= target;
  if (there) alpha = target;
  return there;
}

// The panel's width `scale` grows by `rate` × `units` until it is whole.
inline void PopStep(RectTransform& panel, float& scale, float rate, float units) {
  if (scale < 1) {
    scale += units * rate;
    panel.localScale = {scale, 1, 1};
  }
  if (scale >= 1) panel.localScale = {1, 1, 1};
}

// `count` goes on by `tick`; the phone grows by `rate` × `units` in width, then again in height,
// while the count is at most 10, and shrinks so after. True in the frame the count reaches 20
// and starts again: the end of a ring.
inline bool RingStep(RectTransform& phone, float& count, float& scale, float tick, float rate, float units) {
  count += tick;
  const float step = count <= 10 ? rate : -rate;
  scale += step * units;
  const float x = scale;
  scale += step * units;
  phone.localScale = {x, scale, 1};
  if (count < 20) return false;
  count = 0;
  return true;
}

}  // namespace lumi::date
