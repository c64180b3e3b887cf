// Shows the title of a promoted app (from the settings) in the label of its own object, so that
// the app list, the new-app popup and the exit dialog name the apps as the store links do.
#pragma once
#include "app/component.h"

namespace lumi {

class PromoTitle : public Component {
  LUMI_COMPONENT(PromoTitle)
 public:
  int App = 0;  // 1 … 29; any other number leaves the label as it is

  void Describe(Describer& d) override;
  void Awake() override;
};

}  // namespace lumi
