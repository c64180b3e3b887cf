// The video interlude of the sea route, "동영상씬": the sea plays while the couple watch it, and the
// close button, shown after a few seconds, takes the date back to the beach.
#pragma once
#include "app/component.h"

namespace lumi {

class SeaManager : public Component {
  LUMI_COMPONENT(SeaManager)
 public:
  GameObject* ClossButton = nullptr;

  void Describe(Describer& d) override;
  void Start() override;

  // The close button: the date screen is loaded again and resumes the sea route.
  void SceneMove();

 private:
  friend struct SeaManagerTestAccess;
  // Waits 4 seconds, then shows the close button.
  Sequence ShowButton();
};

}  // namespace lumi
