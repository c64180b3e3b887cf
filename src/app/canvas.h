// The canvas scaler: the layout is made for 720 x 1280 and scaled to the screen by matching
// width, height or a mix of both.
#pragma once
#include "app/component.h"

namespace lumi {

class CanvasScaler : public Component {
  LUMI_COMPONENT(CanvasScaler)
 public:
  static constexpr float kReferenceWidth = 720, kReferenceHeight = 1280;
  float matchWidthOrHeight = 0;
  void Describe(Describer& d) override { d.Field("matchWidthOrHeight", &matchWidthOrHeight); }
};

// Pixels per canvas unit: 2^((1-m)·log2(w/720) + m·log2(h/1280)); 1 for a screen without size.
float CanvasScaleFor(int width, int height, float match);

}  // namespace lumi
