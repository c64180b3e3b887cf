#include "sdl/x11_present.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>

namespace lumi {

#if defined(SDL_VIDEO_DRIVER_X11)

// The few calls of the X library the window makes itself. SDL has the library loaded (the game
// does not link it); they are looked up there.
struct X11Present::X {
  using CreateGC = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
  using FreeGC = int (*)(Display*, GC);
  using PutImage = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
  using InitImage = Status (*)(XImage*);
  using Flush = int (*)(Display*);
  using EventsQueued = int (*)(Display*, int);
  using ConnectionNumber = int (*)(Display*);
  using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);

  void* lib = nullptr;
  CreateGC createGC = nullptr;
  FreeGC freeGC = nullptr;
  PutImage putImage = nullptr;
  InitImage initImage = nullptr;
  Flush flush = nullptr;
  EventsQueued eventsQueued = nullptr;
  ConnectionNumber connectionNumber = nullptr;
  GetWindowAttributes getWindowAttributes = nullptr;

  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  unsigned long masks[3] = {0, 0, 0};
  int fd = -1;

  ~X() {
    if (gc && freeGC) freeGC(display, gc);
    if (lib) dlclose(lib);
  }

  template <typename F>
  bool Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
  }
};

X11Present::X11Present() = default;
X11Present::~X11Present() = default;

bool X11Present::attached() const { return x_ != nullptr; }
void X11Present::Detach() { x_.reset(); }

bool X11Present::Attach(SDL_Window* window) {
  x_.reset();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  auto x = std::make_unique<X>();
  x->lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x->lib) return false;
  if (!x->Find(x->createGC, "XCreateGC") || !x->Find(x->freeGC, "XFreeGC") || !x->Find(x->putImage, "XPutImage") ||
      !x->Find(x->initImage, "XInitImage") || !x->Find(x->flush, "XFlush") ||
      !x->Find(x->eventsQueued, "XEventsQueued") || !x->Find(x->connectionNumber, "XConnectionNumber") ||
      !x->Find(x->getWindowAttributes, "XGetWindowAttributes"))
    return false;
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  XWindowAttributes attributes{};
  if (!x->getWindowAttributes(x->display, x->window, &attributes) || !attributes.visual) return false;
  x->depth = attributes.depth;
  x->masks[0] = attributes.visual->red_mask;
  x->masks[1] = attributes.visual->green_mask;
  x->masks[2] = attributes.visual->blue_mask;
  x->fd = x->connectionNumber(x->display);
  x->gc = x->createGC(x->display, x->window, 0, nullptr);
  if (!x->gc) return false;
  x_ = std::move(x);
  return true;
}

bool X11Present::Send(SDL_Window* window, const SDL_Rect* rects, int n) {
  if (!x_) return false;
  SDL_Surface* s = SDL_GetWindowSurface(window);
  // Pixels of 32 bits in the visual's own layout go as they are; anything else is SDL's to send.
  if (!s || !s->pixels || s->format->BytesPerPixel != 4 || s->format->Rmask != x_->masks[0] ||
      s->format->Gmask != x_->masks[1] || s->format->Bmask != x_->masks[2] || (x_->depth != 24 && x_->depth != 32))
    return false;
  XImage image{};
  image.width = s->w;
  image.height = s->h;
  image.format = ZPixmap;
  image.data = static_cast<char*>(s->pixels);
  image.byte_order = SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = image.byte_order;
  image.bitmap_pad = 32;
  image.depth = x_->depth;
  image.bytes_per_line = s->pitch;
  image.bits_per_pixel = 32;
  image.red_mask = x_->masks[0];
  image.green_mask = x_->masks[1];
  image.blue_mask = x_->masks[2];
  if (!x_->initImage(&image)) return false;
  // The X library keeps small requests and writes a large one at once with what it kept: the
  // largest rect last, all of them go to the server in one write.
  order_.assign(rects, rects + n);
  std::sort(order_.begin(), order_.end(), [](const SDL_Rect& a, const SDL_Rect& b) {
    return static_cast<int64_t>(a.w) * a.h < static_cast<int64_t>(b.w) * b.h;
  });
  for (const SDL_Rect& r : order_) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, s->w), y1 = std::min(r.y + r.h, s->h);
    if (x1 <= x0 || y1 <= y0) continue;
    x_->putImage(x_->display, x_->window, x_->gc, &image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0));
  }
  x_->flush(x_->display);
  return true;
}

bool X11Present::Pending() {
  if (!x_) return true;
  if (x_->eventsQueued(x_->display, QueuedAlready) > 0) return true;
  pollfd p{x_->fd, POLLIN, 0};
  return poll(&p, 1, 0) != 0;  // readable, closed or in error: the pump finds out which
}

#else

struct X11Present::X {};
X11Present::X11Present() = default;
X11Present::~X11Present() = default;
bool X11Present::attached() const { return false; }
void X11Present::Detach() {}
bool X11Present::Attach(SDL_Window*) { return false; }
bool X11Present::Send(SDL_Window*, const SDL_Rect*, int) { return false; }
bool X11Present::Pending() { return true; }

#endif

}  // namespace lumi
