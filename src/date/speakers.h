// The lines of the date's speech bubble that others than the partner say (the train's attendant,
// a stranger or an old classmate in the café, a man who bumps into the player), by the wording
// key that holds them: one table that the history and the terminal both name them by.
#pragma once
#include <span>

namespace lumi::date {

struct RoleLine {
  const char* scene;  // the wording's scene
  const char* key;    // the line's key in it
  const char* role;   // who says it, as the player reads it
};

std::span<const RoleLine> RoleLines();

}  // namespace lumi::date
