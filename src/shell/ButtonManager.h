// The main menu's controller, also placed on other screens for their shared buttons: the canvas
// fit at scene start, the way to the test (with its network check), the choice of the partner's
// sex, the home button, the tip, app-list and candidate-list popups, sharing the app, the store
// links and the developer wipe.
#pragma once
#include <vector>

#include "app/component.h"

namespace lumi {

class CanvasScaler;

class ButtonManager : public Component {
  LUMI_COMPONENT(ButtonManager)
 public:
  Label* netOn = nullptr;            // the no-network notice of the start button, shown by enabling it
  GameObject* TipPopUp = nullptr;    // the tip popup
  GameObject* AppPopUp = nullptr;    // the list of promoted apps
  GameObject* PopUp = nullptr;       // the promotion popup that some store links close
  CanvasScaler* mycanvas = nullptr;  // the screen's canvas scaler, fitted at scene start
  GameObject* IdealPopUp = nullptr;  // the candidate list of the main menu

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;

  // The canvas scaler's match value for a screen of w x h pixels: 1 for 9:16 and wider (and for a
  // screen without size), 0.4 for slightly taller ones, 0.1 for the tallest.
  static float MatchFor(int w, int h);

  void StartButton();
  void QuestionButton1();
  void QuestionButton2();
  void MainMove();
  void TipPopUpButton();
  void TipPopUpCloseButton();
  void AppOpenButton();  // stays shut on the promotion pause dates
  void AppCloseButton();
  void IdealPopUpButton();
  void IdealPopUpCloseButton();
  void OnShareButton();
  // The developer wipe: every entry of the preference store. Held F12 calls it in developer mode.
  void allDell();

  // --- The store links (defined in shell/PromoLinks.cpp) ---
  // How a promotion link treats `PopUp` after opening its page.
  enum class PopUpRule { Keep, Hide, HideOnMainMenu };
  static constexpr int kPromoCount = 29;
  static PopUpRule PromoPopUpRule(int n);

  void DescribePromoLinks(Describer& d);
  void AppPage();
  void TotalAppPage();
  void PromoAppPage(int n);  // PromoAppPage1 … PromoAppPage29

  // --- The saved-result list of the main menu (defined in results/SlotList.cpp) ---
  GameObject* LoadPopUp = nullptr;  // the list of the twelve slots
  GameObject* SlotPopUp = nullptr;  // the detail popup; its LoadPoupScipt opens with it
  std::vector<Label*> SlotText;     // the names on the slot buttons, slot N at index N - 1

  void DescribeSlotList(Describer& d);
  void LoadPopUpButton();
  void LoadPopUpCloseButton();
  void LoadSlot(int n);  // LoadSlot1 … LoadSlot12
  void SlotCloseButton();
};

}  // namespace lumi
