// The pixels of an offscreen frame, and how many of two drawings' pixels truly differ: a picture
// drawn scaled and cut by the edge of a redrawn part is sampled from a slightly other place (its
// anti-aliased edge a few steps of colour or a pixel over), which no player sees; a text not
// drawn, drawn faint, or anything drawn stale differs by far more over all its pixels.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sdl/renderer.h"

namespace lumi::testing {

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> p;
  explicit Pixels(const OffscreenFrame& f) : w(f.surface()->w), h(f.surface()->h), p(static_cast<std::size_t>(w) * h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p[static_cast<std::size_t>(y) * w + x] = f.Pixel(x, y);
  }
  uint32_t At(int x, int y) const { return p[static_cast<std::size_t>(y) * w + x]; }
};

inline bool Unlike(uint32_t a, uint32_t b, int most) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > most) return true;
  return false;
}

// The pixels of `a` with no pixel like them near them in `b` (within one pixel, within 32 of 255
// a channel)
// or the other way round; `box` gets x0, y0, x1, y1 of them.
inline int TrulyDiffer(const Pixels& a, const Pixels& b, SDL_Rect* box = nullptr) {
  auto near = [](const Pixels& p, const Pixels& q, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!Unlike(p.At(x, y), q.At(x + dx, y + dy), 32)) return true;
    return false;
  };
  int differ = 0;
  SDL_Rect r{a.w, a.h, 0, 0};
  for (int y = 1; y + 1 < a.h; ++y)
    for (int x = 1; x + 1 < a.w; ++x)
      if (a.At(x, y) != b.At(x, y) && (!near(a, b, x, y) || !near(b, a, x, y))) {
        ++differ;
        r = {std::min(r.x, x), std::min(r.y, y), std::max(r.w, x), std::max(r.h, y)};
      }
  if (box) *box = r;
  return differ;
}

}  // namespace lumi::testing
