#include "sdl/window.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_syswm.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>

#include "app/input_router.h"
#include "app/prefs.h"
#include "app/render.h"
#include "app/text.h"
#include "sdl/mixer_audio.h"
#include "sdl/renderer.h"
#include "sdl/x11_present.h"

namespace lumi {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::microseconds(16667);
// Frames between event pumps while the display has nothing to read (the pump also delivers what
// comes from elsewhere: a signal to quit, devices coming and going).
constexpr int kPumpFrames = 8;
constexpr double kToastSeconds = 2.5;
constexpr int kShotWidth = 450, kShotHeight = 800;

// What the game asks of the desktop: clipboard, addresses, notices as toasts, sound.
class WindowBackend : public PlatformBackend {
 public:
  explicit WindowBackend(Engine& engine) : mixer(engine) {}
  void OpenUrl(const std::string& url) override {
    if (SDL_OpenURL(url.c_str()) != 0)
      std::fprintf(stderr, "lumicel: cannot open %s: %s\n", text::EscapeForTerminal(url).c_str(), SDL_GetError());
  }
  ShareOutcome Share(const ShareMessage& m) override {
    return SDL_SetClipboardText(m.Whole().c_str()) == 0 ? ShareOutcome::Copied : ShareOutcome::Failed;
  }
  void Quit() override { quit = true; }
  void Notice(const std::string& t) override { toasts.push_back(t); }
  AudioOut* Audio() override { return mixer.isOpen() ? &mixer : nullptr; }
  bool CanFullscreen() override { return static_cast<bool>(fullscreen); }
  bool IsFullscreen() override { return fullscreenOn; }
  void SetFullscreen(bool on) override {
    if (fullscreen) fullscreen(on);
  }

  // The toast to show now ("" for none); the next one follows when its time is up.
  std::string_view Toast(double now) {
    if (showing && now - shown_at >= kToastSeconds) {
      toasts.pop_front();
      showing = false;
    }
    if (!showing && !toasts.empty()) {
      showing = true;
      shown_at = now;
    }
    return showing ? std::string_view(toasts.front()) : std::string_view();
  }

  MixerAudio mixer;
  std::function<void(bool)> fullscreen;  // the window's switch, remembered as F11's is
  bool fullscreenOn = false;
  std::deque<std::string> toasts;
  bool showing = false, quit = false;
  double shown_at = 0;
};

// The engine's name for a key, or "" for keys the game does not use.
std::string_view KeyName(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return "escape";
    case SDLK_F12:
      return "f12";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_SPACE:
      return "space";
    case SDLK_TAB:
      return "tab";
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return "shift";  // held with Tab: the focus goes back
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_PAGEUP:
      return "pageup";
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return "ctrl";
    case SDLK_a:
      return "a";
    case SDLK_s:
      return "s";
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_1:
    case SDLK_KP_1:
      return "1";
    case SDLK_2:
    case SDLK_KP_2:
      return "2";
    case SDLK_3:
    case SDLK_KP_3:
      return "3";
    case SDLK_4:
    case SDLK_KP_4:
      return "4";
    case SDLK_5:
    case SDLK_KP_5:
      return "5";
    case SDLK_6:
    case SDLK_KP_6:
      return "6";
    case SDLK_7:
    case SDLK_KP_7:
      return "7";
    case SDLK_8:
    case SDLK_KP_8:
      return "8";
    case SDLK_9:
    case SDLK_KP_9:
      return "9";
    default:
      return "";
  }
}

long PeakRssKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// Whether OpenGL on the window's display can only be a software rasteriser, without making a
// GL context (loading Mesa's llvmpipe costs about 70 ms and 75 MB that stay resident): an X
// server that offers neither DRI3 nor DRI2 (Xvfb, VNC servers, a remote display) gives GL no
// graphics card, and neither does a Wayland session on a machine without render nodes. Unknown
// (another system, the X library not reachable) counts as no.
bool SoftwareGlOnly(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info)) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) {
    // SDL has the X library loaded; its XQueryExtension asks the server.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return false;
    using Query = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<Query>(dlsym(x11, "XQueryExtension"));
    bool dri = true;
    if (query) {
      int op = 0, ev = 0, err = 0;
      dri =
          query(info.info.x11.display, "DRI3", &op, &ev, &err) || query(info.info.x11.display, "DRI2", &op, &ev, &err);
    }
    dlclose(x11);
    return !dri;
  }
#endif
#if defined(SDL_VIDEO_DRIVER_WAYLAND)
  if (info.subsystem == SDL_SYSWM_WAYLAND) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
      if (e.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
  }
#endif
  return false;
}

// Whether an OpenGL renderer draws with a software rasteriser (Mesa's llvmpipe, softpipe or
// swrast, or another "software" one) rather than a graphics card.
bool SoftwareRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (std::string_view(info.name).rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get ? get(0x1F01) : nullptr;  // GL_RENDERER
  return name && IsSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

int RenderDriverIndex(std::string_view name) {
  for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && name == info.name) return i;
  }
  return -1;
}

class Window {
 public:
  Window(Engine& engine, const CommandLine& cl) : engine_(engine), cl_(cl), backend_(engine), router_(engine) {
    router_.OnFocusChange([this](GameObject*) { TextInputFollowsFocus(); });
  }
  ~Window() { Close(); }

  void Close() {
    if (engine_.backend() == &backend_) engine_.SetBackend(previous_);
    backend_.mixer.Close();
    scene_.reset();
    x11_.Detach();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ttf_) TTF_Quit();
    ttf_ = false;
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    video_ = false;
  }

  // Opens the window; false with the reason when no window can be had.
  bool Open(StartError& failure) {
    failure = {StartFault::NoWindow, ""};
    std::string& error = failure.message;
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Only a real display: without a choice in SDL_VIDEODRIVER, the display the environment names,
    // never SDL's offscreen stand-in (the terminal serves better where there is no screen).
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool chosen = asked && *asked;
    if (!chosen) {
      const char* wayland = std::getenv("WAYLAND_DISPLAY");
      SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland && *wayland ? "wayland,x11" : "x11");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    video_ = true;
    std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!chosen && (driver == "offscreen" || driver == "dummy")) {
      error = "cannot open a window: no display";
      return false;
    }
    if (TTF_Init() != 0) {
      error = std::string("cannot start the text renderer: ") + TTF_GetError();
      return false;
    }
    ttf_ = true;
    // Hidden until its renderer is chosen: a GPU renderer may make the window again.
    window_ = SDL_CreateWindow("루미셀", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cl_.width, cl_.height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window_) {
      error = std::string("cannot open a window: ") + SDL_GetError();
      return false;
    }
    SDL_SetWindowMinimumSize(window_, 200, 300);
    SetIcon();
    if (!CreateRenderer(error)) return false;
    SDL_ShowWindow(window_);
    x11_.Attach(window_);
    if (PlayerPrefs::GetInt(kFullscreenKey, 0) == 1) SetFullscreen(true, false);
    backend_.fullscreen = [this](bool on) { SetFullscreen(on, true); };
    scene_ = std::make_unique<SceneRenderer>(renderer_);
    if (!scene_->Init(engine_.resources(), error)) {  // the game cannot show text: a clear stop
      failure.kind = StartFault::Font;
      error += "\n게임 파일이 손상되었거나 빠졌어요. 게임을 다시 설치해 주세요.";
      return false;
    }
    SDL_StopTextInput();  // the keyboard goes to the game until a text field is pressed
    previous_ = engine_.backend();
    engine_.SetBackend(&backend_);
    engine_.SetFixedStep(false);
    Resized();
    failure = {};
    return true;
  }

  int Run() {
    const char* stats_env = std::getenv("LUMICEL_FRAME_STATS");
    const char* bench_env = std::getenv("LUMICEL_BENCH_FRAMES");
    long bench_frames = bench_env ? std::strtol(bench_env, nullptr, 10) : 0;
    bool stats = (stats_env && *stats_env && std::string_view(stats_env) != "0") || bench_frames > 0;

    auto start = Clock::now(), last = start, next = start;
    double cpu_start = CpuSeconds();
    int64_t ticks = 0, presents = 0;
    double first_present_unix = 0;
    bool force = true;
    while (!backend_.quit && !engine_.QuitRequested()) {
      SDL_Event e;
      auto now = Clock::now();
      // The pump reads the display's connection several times over; where the window can tell
      // that the display has sent nothing, it waits (the events SDL already holds are taken).
      const bool pump = !x11_.attached() || SDL_IsTextInputActive();
      bool sent = true;  // whether the display may have sent something
      if (now < next) {
        // Sleep until the next frame is due, never spin. Input waits for the frame that takes it
        // in any case (the engine reads its events in its frame), so nothing is gained by waking
        // for an event: one wake-up a frame, and the display's connection read once a frame. On
        // X the sleep is a wait on the connection that also tells whether it has anything.
        if (pump)
          std::this_thread::sleep_until(next);
        else
          sent = x11_.SleepUntil(next);
        now = Clock::now();
      } else if (!pump) {
        sent = x11_.Pending();
      }
      if (pump || ++unpumped_ >= kPumpFrames || sent) {
        SDL_PumpEvents();
        unpumped_ = 0;
      }
      while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) force |= Handle(e);
      if (backend_.quit) break;
      float dt = std::chrono::duration<float>(now - last).count();
      last = now;
      next += kFramePeriod;
      if (next < now) next = now + kFramePeriod;  // fell behind: no burst of frames to catch up
      engine_.Tick(dt);
      ++ticks;
      router_.AfterFrame();
      DrawOptions opt;
      opt.focused = router_.Focused();
      opt.toast = backend_.Toast(std::chrono::duration<double>(now - start).count());
      if (surface_) scene_->SetTarget(SDL_GetWindowSurface(window_));  // made again when the size changes
      if (scene_->Draw(engine_, opt, force || bench_frames > 0)) {
        Present();
        if (presents++ == 0) {
          timespec ts{};
          clock_gettime(CLOCK_REALTIME, &ts);
          first_present_unix = ts.tv_sec + ts.tv_nsec / 1e9;
          // The sound device opens after the first frame is on screen, so start-up stays quick.
          std::string why;
          if (backend_.mixer.Open(why))
            backend_.mixer.Adopt();
          else
            engine_.log().Write("소리 장치가 없어 소리 없이 진행합니다 (no audio device: " + why + ")");
        }
      }
      force = false;
      if (bench_frames > 0 && ticks >= bench_frames) break;
    }
    if (stats) {
      double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      double cpu = CpuSeconds() - cpu_start;
      std::fprintf(stderr,
                   "frame-stats frames=%lld presented=%lld seconds=%.3f fps=%.1f cpu_ms_per_frame=%.3f "
                   "first_present_unix=%.6f peak_rss_kb=%ld textures=%zu rasterised=%lld partial=%lld renderer=%s\n",
                   static_cast<long long>(ticks), static_cast<long long>(presents), seconds,
                   seconds > 0 ? ticks / seconds : 0.0, ticks ? cpu * 1000 / ticks : 0.0, first_present_unix,
                   PeakRssKb(), scene_->stats().textures, static_cast<long long>(scene_->stats().rasterised),
                   static_cast<long long>(scene_->stats().partial), renderer_name_.c_str());
    }
    return 0;
  }

 private:
  // The renderer that serves the player (`--renderer`): the GPU's where there is one; SDL's
  // software renderer on the window surface where OpenGL would only be a software rasteriser,
  // which draws the whole window every frame (the animated main menu under Xvfb: about 80 % of
  // a core and 126 MB, against about 2 % and 32 MB for the software renderer, which draws and
  // sends only what changed).
  bool CreateRenderer(std::string& error) {
    const char* asked = std::getenv("SDL_RENDER_DRIVER");
    bool player_env = asked && *asked;  // SDL's own choice, as the player set it
    // A software renderer's window surface goes to the display as it is (SDL would otherwise copy
    // it through an OpenGL texture, which on a software rasteriser costs more than the drawing).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0",
                            cl_.renderer == "software" ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
    bool software = cl_.renderer == "software" || (cl_.renderer == "auto" && !player_env && SoftwareGlOnly(window_));
    if (!software) {
      Uint32 flags = SDL_RENDERER_PRESENTVSYNC | (cl_.renderer == "gpu" ? SDL_RENDERER_ACCELERATED : 0);
      renderer_ = SDL_CreateRenderer(window_, -1, flags);
      if (renderer_ && cl_.renderer == "auto" && !player_env && SoftwareRasteriser(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      } else if (!renderer_ && cl_.renderer == "gpu") {
        std::fprintf(stderr, "lumicel: no GPU renderer (%s): drawing in software\n", SDL_GetError());
      }
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, RenderDriverIndex("software"), SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = std::string("cannot draw in the window: ") + SDL_GetError();
      return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      renderer_name_ = info.name;
      surface_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    return true;
  }

  // Shows the frame just drawn. On the window surface only the parts that changed are sent to the
  // display, each on its own (a few small rectangles rather than the box around them all).
  void Present() {
    const std::vector<SDL_Rect>* parts = surface_ ? scene_->ChangedParts() : nullptr;
    if (!parts) {
      SDL_RenderPresent(renderer_);
      return;
    }
    SDL_RenderFlush(renderer_);
    sent_.assign(parts->begin(), parts->end());
    for (SDL_Rect& r : sent_) r.x += box_.x, r.y += box_.y;  // parts of the design box
    if (sent_.empty()) return;
    // SDL sends them through its shared memory and then waits for the server to have read it (a
    // round trip each frame); on X the window sends them itself and goes on (see X11Present).
    if (!x11_.Send(window_, sent_.data(), static_cast<int>(sent_.size())))
      SDL_UpdateWindowSurfaceRects(window_, sent_.data(), static_cast<int>(sent_.size()));
  }

  // The heart of the game's pictures as the window's icon (nothing when it is not packaged).
  void SetIcon() {
    if (!engine_.resources().HasSprite("ui/heart")) return;
    std::string path = engine_.resources().LoadSprite("ui/heart")->file.string();
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return;
    if (SDL_Surface* icon = IMG_LoadSizedSVG_RW(rw, 64, 64)) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
    SDL_RWclose(rw);
  }

  // The preference that remembers the full screen (1) or the window (0).
  static constexpr const char* kFullscreenKey = "전체화면";
  void SetFullscreen(bool on, bool remember) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    backend_.fullscreenOn = on;
    if (remember) PlayerPrefs::SetInt(kFullscreenKey, on ? 1 : 0);
    Resized();
  }

  // Every screen keeps its 9:16 design: drawn in the largest box of that shape the window's
  // pixels hold (at the display's density), centred, the rest in the window's colour.
  void Resized() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    box_ = DesignBox(w, h);
    SDL_RenderSetViewport(renderer_, &box_);
    engine_.SetScreen(box_.w, box_.h);
  }

  // A point of the window (in window coordinates) on the canvas.
  Vec2 CanvasPoint(float wx, float wy) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    Vec2 px{wx * ow / std::max(ww, 1) - box_.x, wy * oh / std::max(wh, 1) - box_.y};
    return ScreenMapOf(engine_).ToCanvas(px);
  }

  // The platform's text input (and its input method) is on while a field has the keyboard, with
  // the input method's window by the field.
  void TextInputFollowsFocus() {
    std::optional<ScreenQuad> q = router_.FocusQuad();
    if (!q) {
      SDL_StopTextInput();
      return;
    }
    int ww = 1, wh = 1, ow = 1, oh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    float kx = static_cast<float>(ww) / std::max(ow, 1), ky = static_cast<float>(wh) / std::max(oh, 1);
    SDL_Rect r{static_cast<int>((q->cx - q->w / 2) * kx), static_cast<int>((q->cy - q->h / 2) * ky),
               static_cast<int>(q->w * kx), static_cast<int>(q->h * ky)};
    SDL_SetTextInputRect(&r);
    SDL_StartTextInput();
  }

  void Key(SDL_Keycode code, bool down) {
    // F11 and Alt+Enter switch between the window and the full screen, remembered for next time.
    if (code == SDLK_F11 || ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && (SDL_GetModState() & KMOD_ALT))) {
      if (down) SetFullscreen(!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP), true);
      return;
    }
    router_.Key(KeyName(code), down);
  }

  // Returns whether the window must be drawn again whatever the scene shows.
  bool Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        backend_.quit = true;
        return false;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
          Resized();
          return true;
        }
        return e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
               e.window.event == SDL_WINDOWEVENT_RESTORED;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        return true;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          router_.Press(CanvasPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return false;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
          router_.Release(CanvasPoint(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        return false;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
          router_.Move(CanvasPoint(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        return false;
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return false;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        float turned = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
        router_.Wheel(CanvasPoint(static_cast<float>(mx), static_cast<float>(my)), -turned);  // up is back
        return false;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        Vec2 p = CanvasPoint(e.tfinger.x * ww, e.tfinger.y * wh);
        if (e.type == SDL_FINGERDOWN)
          router_.Press(p);
        else if (e.type == SDL_FINGERMOTION)
          router_.Move(p);
        else
          router_.Release(p);
        return false;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat) Key(e.key.keysym.sym, true);  // auto-repeat is ignored
        return false;
      case SDL_KEYUP:
        Key(e.key.keysym.sym, false);
        return false;
      case SDL_TEXTEDITING:
        router_.Compose(e.edit.text);
        return false;
      case SDL_TEXTINPUT:
        router_.Type(e.text.text);
        return false;
      default:
        return false;
    }
  }

  Engine& engine_;
  const CommandLine& cl_;
  WindowBackend backend_;
  PlatformBackend* previous_ = nullptr;
  bool video_ = false, ttf_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::string renderer_name_;
  SDL_Rect box_{0, 0, 0, 0};  // where the design box sits in the window's pixels
  std::vector<SDL_Rect> sent_;
  bool surface_ = false;  // the software renderer on the window surface
  X11Present x11_;
  int unpumped_ = 0;  // frames since the last event pump
  std::unique_ptr<SceneRenderer> scene_;
  InputRouter router_;
};

}  // namespace

bool IsSoftwareRasteriser(std::string_view gl_renderer) {
  std::string lower(gl_renderer);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software"})
    if (lower.find(soft) != std::string::npos) return true;
  return false;
}

bool DisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

int RunWindow(Engine& engine, const CommandLine& cl, StartError& failure) {
  int code = 1;
  {
    Window window(engine, cl);
    if (window.Open(failure)) {
      code = window.Run();
      window.Close();
    }
  }
  SDL_Quit();
  return code;
}

bool RenderShot(Engine& engine, const std::string& file, std::string& error) {
  OffscreenFrame frame(kShotWidth, kShotHeight);
  if (!frame.Render(engine, error)) return false;
  return frame.SavePng(file, error);
}

}  // namespace lumi
