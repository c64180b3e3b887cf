#include "shell/button_roles.h"

#include <string>

#include "app/keyboard.h"

namespace lumi {

namespace {
// Given to the engine as the game's controllers register themselves, before main.
const bool kRolesGiven =
    SetGameKeyboardRoles({std::string(kNextStepButtonName), std::string(kNextStepButtonTag),
                          std::string(kChoiceButtonTag), std::string(kPopupCloseButtonName), std::string(kGoOnTag)});
}  // namespace

}  // namespace lumi
