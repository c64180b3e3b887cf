// A screen that forwards at once to the result screen: it is replaced before its first frame.
#pragma once
#include "app/component.h"

namespace lumi {

class PassScene : public Component {
  LUMI_COMPONENT(PassScene)
 public:
  void Awake() override;
};

}  // namespace lumi
