// The window front-end (SDL2).
#pragma once
#include <string>
#include <string_view>

#include "app/engine.h"
#include "app/start_error.h"
#include "options.h"

namespace lumi {

// Whether an OpenGL renderer of this name (GL_RENDERER) draws in software rather than on a
// graphics card: Mesa's llvmpipe, softpipe and swrast, and others that call themselves so.
bool IsSoftwareRasteriser(std::string_view gl_renderer);
// Whether a display is there to open a window on.
bool DisplayAvailable();
// Plays the game in a window until it quits and returns the process exit code. Where the window
// cannot start, returns 1 with `failure` telling why (nothing is shown: the caller decides by its
// kind, NoWindow being the one where the terminal can serve instead).
int RunWindow(Engine& engine, const CommandLine& cl, StartError& failure);
// Draws the current frame offscreen at the window's default size and writes a PNG.
bool RenderShot(Engine& engine, const std::string& file, std::string& error);

}  // namespace lumi
