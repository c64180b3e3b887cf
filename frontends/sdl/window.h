// The window front-end (SDL2).
#pragma once
#include <string>

#include "app/engine.h"
#include "options.h"

namespace lumi {

// Whether a display is there to open a window on.
bool DisplayAvailable();
// Plays the game in a window until it quits. Returns the process exit code.
int RunWindow(Engine& engine, const CommandLine& cl);
// Draws the current frame offscreen at the window's default size and writes a PNG.
bool RenderShot(Engine& engine, const std::string& file, std::string& error);

}  // namespace lumi
