// A delayed grow-in: the element stays invisible for a moment, then grows to full size, with the
// result sounds at the start. The result screen replays the growth by setting `addS` to 0.
#pragma once
#include "app/component.h"

namespace lumi {

class OnOffItem : public Component {
  LUMI_COMPONENT(OnOffItem)
 public:
  // The grow-in created last; cleared when it goes.
  static OnOffItem* instance;

  // Below 0 a delay, from 0 to 1 the growth (per frame, not per second).
  float addS = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  RectTransform* RectT = nullptr;
};

}  // namespace lumi
