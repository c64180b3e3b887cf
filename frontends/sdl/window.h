// The window front-end (SDL2).
#pragma once
#include <string>
#include <string_view>

#include "app/engine.h"
#include "options.h"

namespace lumi {

// Whether an OpenGL renderer of this name (GL_RENDERER) draws in software rather than on a
// graphics card: Mesa's llvmpipe, softpipe and swrast, and others that call themselves so.
bool IsSoftwareRasteriser(std::string_view gl_renderer);
// Whether a display is there to open a window on.
bool DisplayAvailable();
// Plays the game in a window until it quits. Returns the process exit code.
int RunWindow(Engine& engine, const CommandLine& cl);
// Draws the current frame offscreen at the window's default size and writes a PNG.
bool RenderShot(Engine& engine, const std::string& file, std::string& error);

}  // namespace lumi
