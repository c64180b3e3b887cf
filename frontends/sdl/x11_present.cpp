#include "sdl/x11_present.h"

#include <SDL_syswm.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <thread>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/XShm.h>
#endif

namespace lumi {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {
bool shm_refused = false;  // the server refused to attach the shared memory
int OnShmError(Display*, XErrorEvent*) {
  shm_refused = true;
  return 0;
}
constexpr std::size_t kRing = 1u << 20;  // bytes of shared memory the changed parts pass through
}  // namespace

// The few calls of the X library the window makes itself. SDL has the library loaded (the game
// does not link it); they are looked up there.
struct X11Present::X {
  using CreateGC = GC (*)(Display*, Drawable, unsigned long, XGCValues*);
  using FreeGC = int (*)(Display*, GC);
  using PutImage = int (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
  using InitImage = Status (*)(XImage*);
  using Flush = int (*)(Display*);
  using ConnectionNumber = int (*)(Display*);
  using GetWindowAttributes = Status (*)(Display*, Window, XWindowAttributes*);

  void* lib = nullptr;
  CreateGC createGC = nullptr;
  FreeGC freeGC = nullptr;
  PutImage putImage = nullptr;
  InitImage initImage = nullptr;
  Flush flush = nullptr;
  ConnectionNumber connectionNumber = nullptr;
  GetWindowAttributes getWindowAttributes = nullptr;

  // Shared memory (a display on this machine with MIT-SHM): each frame's rects are packed into a
  // ring in it and sent by reference. A part of the ring is written again only once the server is
  // known to have read it, after a round trip when nothing has told so since.
  using ShmQuery = Bool (*)(Display*);
  using ShmAttach = Bool (*)(Display*, XShmSegmentInfo*);
  using ShmPutImage = Bool (*)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, Bool);
  using Sync = int (*)(Display*, Bool);
  using Sequence = unsigned long (*)(Display*);
  using Name = char* (*)(Display*);
  using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
  void* ext = nullptr;
  ShmAttach shmDetach = nullptr;
  ShmPutImage shmPutImage = nullptr;
  Sync sync = nullptr;
  Sequence nextRequest = nullptr, lastProcessed = nullptr;
  XShmSegmentInfo shm{};
  bool shmOn = false;
  std::size_t head = 0;
  struct Use {
    std::size_t begin, end;
    unsigned long request;  // the last request that reads it
  };
  std::deque<Use> uses;  // parts of the ring the server may not have read yet

  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int depth = 0;
  unsigned long masks[3] = {0, 0, 0};
  int fd = -1;

  ~X() {
    if (shmOn) {
      shmDetach(display, &shm);
      sync(display, False);
      shmdt(shm.shmaddr);
    }
    if (gc && freeGC) freeGC(display, gc);
    if (ext) dlclose(ext);
    if (lib) dlclose(lib);
  }

  template <typename F>
  bool Find(F& f, const char* name, void* from = nullptr) {
    f = reinterpret_cast<F>(dlsym(from ? from : lib, name));
    return f != nullptr;
  }

  // The ring, where SDL uses shared memory itself (a local display whose server offers it).
  void StartShm() {
    Name name = nullptr;
    SetErrorHandler handler = nullptr;
    ShmQuery query = nullptr;
    ShmAttach attach = nullptr;
    ext = dlopen("libXext.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!ext || !Find(query, "XShmQueryExtension", ext) || !Find(attach, "XShmAttach", ext) ||
        !Find(shmDetach, "XShmDetach", ext) || !Find(shmPutImage, "XShmPutImage", ext) || !Find(sync, "XSync") ||
        !Find(nextRequest, "XNextRequest") || !Find(lastProcessed, "XLastKnownRequestProcessed") ||
        !Find(name, "XDisplayString") || !Find(handler, "XSetErrorHandler"))
      return;
    const char* shown = name(display);
    if (!shown || !(shown[0] == ':' || std::strncmp(shown, "unix:", 5) == 0) || !query(display)) return;
    shm.shmid = shmget(IPC_PRIVATE, kRing, IPC_CREAT | 0600);
    if (shm.shmid < 0) return;
    shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
      shm_refused = false;
      XErrorHandler before = handler(OnShmError);
      bool attached = attach(display, &shm);
      sync(display, False);
      handler(before);
      shmOn = attached && !shm_refused;
      if (!shmOn) shmdt(shm.shmaddr);
    }
    shmctl(shm.shmid, IPC_RMID, nullptr);  // gone with the last of the two who use it
  }

  // Room for `bytes` in the ring that the server has read, or false.
  bool Room(std::size_t bytes) {
    if (!shmOn || bytes > kRing / 2) return false;
    if (head + bytes > kRing) head = 0;
    const std::size_t begin = head, end = head + bytes;
    bool read = true;
    for (const Use& u : uses)
      if (u.begin < end && begin < u.end && u.request > lastProcessed(display)) read = false;
    if (!read) {
      sync(display, False);  // everything sent so far has been read
      uses.clear();
    }
    std::erase_if(uses, [&](const Use& u) { return u.begin < end && begin < u.end; });  // read: written over
    return true;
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
      !x->Find(x->connectionNumber, "XConnectionNumber") || !x->Find(x->getWindowAttributes, "XGetWindowAttributes"))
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
  x->StartShm();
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
  std::size_t bytes = 0;
  for (SDL_Rect& r : order_) {
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, s->w), y1 = std::min(r.y + r.h, s->h);
    r = {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
    bytes += static_cast<std::size_t>(r.w) * r.h * 4;
  }
  if (x_->Room(bytes)) {
    const std::size_t begin = x_->head;
    unsigned long last = 0;
    for (const SDL_Rect& r : order_) {
      if (r.w <= 0 || r.h <= 0) continue;
      char* at = x_->shm.shmaddr + x_->head;
      for (int y = 0; y < r.h; ++y)
        std::memcpy(at + static_cast<std::size_t>(y) * r.w * 4,
                    static_cast<const char*>(s->pixels) + static_cast<std::size_t>(r.y + y) * s->pitch + r.x * 4,
                    static_cast<std::size_t>(r.w) * 4);
      XImage part = image;
      part.width = r.w;
      part.height = r.h;
      part.data = at;
      part.bytes_per_line = r.w * 4;
      part.obdata = reinterpret_cast<char*>(&x_->shm);
      if (!x_->initImage(&part)) continue;
      last = x_->nextRequest(x_->display);
      x_->shmPutImage(x_->display, x_->window, x_->gc, &part, 0, 0, r.x, r.y, static_cast<unsigned>(r.w),
                      static_cast<unsigned>(r.h), False);
      x_->head += static_cast<std::size_t>(r.w) * r.h * 4;
    }
    x_->uses.push_back({begin, x_->head, last});
    x_->flush(x_->display);
    return true;
  }
  for (const SDL_Rect& r : order_) {
    const int x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    if (x1 <= x0 || y1 <= y0) continue;
    x_->putImage(x_->display, x_->window, x_->gc, &image, x0, y0, x0, y0, static_cast<unsigned>(x1 - x0),
                 static_cast<unsigned>(y1 - y0));
  }
  x_->flush(x_->display);
  return true;
}

bool X11Present::Pending() {
  if (!x_) return true;
  if (QLength(x_->display) > 0) return true;  // read already (the X library's queue)
  pollfd p{x_->fd, POLLIN, 0};
  return poll(&p, 1, 0) != 0;  // readable, closed or in error: the pump finds out which
}

bool X11Present::SleepUntil(std::chrono::steady_clock::time_point until) {
  using std::chrono::steady_clock;
  if (!x_ || QLength(x_->display) > 0) {
    std::this_thread::sleep_until(until);
    return true;
  }
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - steady_clock::now()).count();
    pollfd p{x_->fd, POLLIN, 0};
    const timespec wait{static_cast<time_t>(std::max<int64_t>(left, 0) / 1000000000),
                        static_cast<long>(std::max<int64_t>(left, 0) % 1000000000)};
    const int got = ppoll(&p, 1, &wait, nullptr);
    if (got == 0) return false;  // the time is up and the display sent nothing
    if (got > 0) {
      std::this_thread::sleep_until(until);
      return true;
    }
    if (errno != EINTR) return true;
  }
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
bool X11Present::SleepUntil(std::chrono::steady_clock::time_point until) {
  std::this_thread::sleep_until(until);
  return true;
}

#endif

}  // namespace lumi
