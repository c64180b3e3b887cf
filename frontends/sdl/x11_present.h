// What the window does on an X display itself, where SDL's way costs a round trip to the server
// each frame: sending the changed parts of the window surface, and telling whether the display
// has anything for the window to read.
#pragma once
#include <SDL.h>

#include <chrono>
#include <memory>
#include <vector>

namespace lumi {

class X11Present {
 public:
  X11Present();
  ~X11Present();
  X11Present(const X11Present&) = delete;
  X11Present& operator=(const X11Present&) = delete;

  // Takes the window's X display and window; false (and nothing done later) where the window is
  // not on X11, the X library is not loaded or its surface is not of a form sent as it is.
  bool Attach(SDL_Window* window);
  bool attached() const;
  // Lets go of the display (before the window and the display are closed).
  void Detach();
  // Sends rects of the window surface (window pixels) to the display, each on its own: copied
  // into a ring of shared memory of its own (a local display with MIT-SHM) or else in the
  // requests, so the surface may be drawn again at once, with no wait for the server. False when
  // nothing could be sent (SDL's present is then the way).
  bool Send(SDL_Window* window, const SDL_Rect* rects, int n);
  // Whether the display's connection has events to read or already read: SDL's event pump is
  // needed only then (or for other sources). True when not attached.
  bool Pending();
  // Sleeps until `until` and tells what Pending would then: one wait on the display's connection
  // with a time-out, rather than a sleep and a look. When the display sends something early, the
  // rest of the time is slept (the frame takes it in when it is due).
  bool SleepUntil(std::chrono::steady_clock::time_point until);

 private:
  struct X;
  std::unique_ptr<X> x_;
  std::vector<SDL_Rect> order_;
};

}  // namespace lumi
