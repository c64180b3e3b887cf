// A slow breathing of a picture: after a random delay of 0.1 to 1.5 seconds it grows for 30 frames
// and shrinks for 30, by 0.03 a second each way, for as long as it lives. The delay keeps several
// pictures on one screen out of step.
#pragma once
#include "app/component.h"

namespace lumi {

class ImageAni : public Component {
  LUMI_COMPONENT(ImageAni)
 public:
  void Start() override;

 private:
  Sequence Breathe(float delay);

  RectTransform* RectT = nullptr;
  [[maybe_unused]] float addZ = 0;  // not used by the breathing
  float addS = 1;
  [[maybe_unused]] bool onOff = false;  // not used by the breathing
  float count = 0;
};

}  // namespace lumi
