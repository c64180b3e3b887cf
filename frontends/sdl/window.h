// The window front-end (SDL2).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/start_error.h"
#include "options.h"

namespace lumi {

// Whether a display is there to open a window on.
bool DisplayAvailable();
// Shows why the game cannot start in a message box, drawn with the game's font where one of the
// content folders has it (nothing where no display is there).
void ShowStartError(const StartError& error, const std::vector<std::filesystem::path>& content_roots);
// Plays the game in a window until it quits and returns the process exit code. Where the window
// cannot start, returns 1 with `failure` telling why (nothing is shown: the caller decides by its
// kind, NoWindow being the one where the terminal can serve instead).
int RunWindow(Engine& engine, const CommandLine& cl, StartError& failure);
// Draws the current frame offscreen at the window's default size and writes a PNG.
bool RenderShot(Engine& engine, const std::string& file, std::string& error);

}  // namespace lumi
