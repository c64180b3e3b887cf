#include "sdl/window.h"

#include <cstdio>
#include <cstdlib>

namespace lumi {

bool DisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

int RunWindow(Engine&, const CommandLine&) {
  std::fprintf(stderr, "the window front-end is not part of this build yet\n");
  return 1;
}

bool RenderShot(Engine&, const std::string&, std::string& error) {
  error = "rendering is not part of this build yet";
  return false;
}

}  // namespace lumi
