// What a screen reader learns from the game: the date's narration box and speech bubble (its
// controllers show them through their fields of these names, and the scenes name the objects so),
// who says a bubble line (another the date meets, else the partner by name), and the main menu's
// exit dialog, which the back key closes.
#include <string>
#include <string_view>

#include "app/engine.h"
#include "app/screen_reader.h"
#include "date/DateManager.h"
#include "date/speaker_lines.h"
#include "shell/AppOut.h"

namespace lumi {

namespace {

std::string Speaker(Engine& engine, std::string_view line) {
  std::string who = SpeakerOf(engine.resources(), line);
  return who.empty() ? DateManager::HandOver().yourName : who;
}

bool ExitDialogOpen(Engine& engine) {
  bool open = false;
  engine.ForEachObject([&](GameObject& o) {
    if (auto* a = o.GetComponent<AppOut>(); a && a->IsOpen() && o.activeInHierarchy()) open = true;
  });
  return open;
}

// Given to the engine as the game's controllers register themselves, before main.
const bool kReadingRolesGiven =
    SetGameReadingRoles({std::string("MainText"), std::string("TalkText"), Speaker, ExitDialogOpen});

}  // namespace

}  // namespace lumi
