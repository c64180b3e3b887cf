// Timed sequences as C++20 coroutines. A sequence is a function returning `Sequence` that
// awaits `Seconds(t)` or `NextFrame()`; it is started by its component, runs at once up to its
// first wait, is advanced by the engine after all per-frame calls, and dies with its component.
#pragma once
#if defined(__EMSCRIPTEN__) && !__has_include(<coroutine>)
// The web toolchain's standard library keeps coroutine support under experimental/.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#else
#include <coroutine>
#endif
#include <exception>
#include <utility>

namespace lumi {

struct WaitRequest {
  enum Kind { None, Frame, Seconds } kind = None;
  float seconds = 0;
};

class Sequence {
 public:
  struct promise_type {
    WaitRequest wait;
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (h_) h_.destroy();
  }
  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

struct SecondsAwaiter {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = {WaitRequest::Seconds, seconds}; }
  void await_resume() const noexcept {}
};
struct FrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept { h.promise().wait = {WaitRequest::Frame, 0}; }
  void await_resume() const noexcept {}
};

// `co_await Seconds(t)`: resumes on the first later frame at which t seconds of game time have
// passed (0 resumes on the next frame). `co_await NextFrame()`: resumes on the next frame.
inline SecondsAwaiter Seconds(float t) { return {t}; }
inline FrameAwaiter NextFrame() { return {}; }

}  // namespace lumi
