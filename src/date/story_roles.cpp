// The date screens' narration box and speech bubble, as a screen reader names them: the date's
// controllers show them through their fields of these names, and the scenes name the objects so.
#include <string>

#include "app/screen_reader.h"

namespace lumi {

namespace {
// Given to the engine as the game's controllers register themselves, before main.
const bool kStoryRolesGiven = SetGameStoryRoles({std::string("MainText"), std::string("TalkText")});
}  // namespace

}  // namespace lumi
