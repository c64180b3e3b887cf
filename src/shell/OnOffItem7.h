// A steady spin: 120 degrees a second about the screen normal, one turn in 3 seconds.
#pragma once
#include "app/component.h"

namespace lumi {

class OnOffItem7 : public Component {
  LUMI_COMPONENT(OnOffItem7)
 public:
  void Start() override;
  void Update() override;

 private:
  RectTransform* RectT = nullptr;
  float addS = 0;                      // the angle in degrees; grows without bound
  [[maybe_unused]] bool down = false;  // not used by the spin
};

}  // namespace lumi
