// The back key of a screen: it closes the topmost open popup (by its close button); with none open
// it opens the exit dialog, and pressing it again closes it. The dialog
// offers quitting, staying, a review link and a promotion link.
#pragma once
#include "app/component.h"

namespace lumi {

class AppOut : public Component {
  LUMI_COMPONENT(AppOut)
 public:
  GameObject* EndPopup = nullptr;  // the exit dialog; it starts hidden

  void Describe(Describer& d) override;
  // Every screen has one: it gives the engine the stored text size as the screen starts.
  void Awake() override;
  void Update() override;

  void EndYes();         // quits the app
  void EndNo();          // closes the dialog
  void Review();         // the review page, then closes the dialog
  void PromoAppPage1();  // the page of promoted app 1; the dialog stays

  bool IsOpen() const { return isPopup; }

 private:
  void Show(bool on);

  bool isPopup = false;  // opened by this controller and not closed since
};

}  // namespace lumi
