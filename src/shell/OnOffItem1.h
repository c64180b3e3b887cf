// A gentle pulse: the element's size swings between about 1 and 1.05 at 0.2 per second, the height
// one step ahead of the width. Disabled, it stands still at its current size.
#pragma once
#include "app/component.h"

namespace lumi {

class OnOffItem1 : public Component {
  LUMI_COMPONENT(OnOffItem1)
 public:
  void Start() override;
  void Update() override;

 private:
  RectTransform* RectT = nullptr;
  float addS = 1;
  bool down = false;
};

}  // namespace lumi
