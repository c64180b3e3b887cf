// Why the game cannot start, in a message box for a player who started it as a window.
#pragma once
#include <filesystem>
#include <vector>

#include "app/start_error.h"

namespace lumi {

// Shows `error` in a message box drawn with the game's font where one of the content folders has
// it (SDL's own box where neither font file opens, nothing where no display is there), and waits
// for the player to close it.
void ShowStartError(const StartError& error, const std::vector<std::filesystem::path>& content_roots);

}  // namespace lumi
