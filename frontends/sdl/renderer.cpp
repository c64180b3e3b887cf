#include "sdl/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <tuple>

#include "app/text_field.h"
#include "app/utf8.h"

namespace lumi {

namespace {

constexpr int64_t kKeepFrames = 3600;    // drawn frames an unused texture is kept (a minute)
constexpr int64_t kRefreshFrames = 120;  // drawn frames between looks at every item
// Drawn frames after a change of size, colour or turn that an item is drawn from in-between
// textures (the "< 30" of the drawing functions), and one more.
constexpr int64_t kSettleFrames = 31;
constexpr std::size_t kBudget = 24u * 1024u * 1024u;  // texture bytes before the oldest go
constexpr int kMaxPixels = 4096;
constexpr uint32_t kTinted = 0xFFFFFF00;  // the white text that is tinted when drawn (not a baked colour)
constexpr Color kGround{0xFF / 255.0f, 0xF6 / 255.0f, 0xF0 / 255.0f, 1};  // the window's colour, under everything

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Surface* NewSurface(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (s) SDL_FillRect(s, nullptr, 0);
  return s;
}

uint32_t* Row(SDL_Surface* s, int y) {
  return reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// Plain length of a vector (std::hypot guards against overflow, at many times the cost).
float Length(float x, float y) { return std::sqrt(x * x + y * y); }

float Coverage(float signed_distance) { return std::clamp(0.5f - signed_distance, 0.0f, 1.0f); }

// Signed distance to a rounded box centred at (cx, cy) with half size (hx, hy) and radius r.
float RoundedBox(float x, float y, float cx, float cy, float hx, float hy, float r) {
  float qx = std::fabs(x - cx) - (hx - r), qy = std::fabs(y - cy) - (hy - r);
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return Length(ox, oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

uint32_t Argb(float a, uint32_t rgb) { return (static_cast<uint32_t>(Byte(a)) << 24) | (rgb & 0xFFFFFF); }

uint32_t Mix(uint32_t a, uint32_t b, float t) {
  auto ch = [&](int s) {
    float x = ((a >> s) & 0xFF) * (1 - t) + ((b >> s) & 0xFF) * t;
    return static_cast<uint32_t>(std::lround(x)) << s;
  };
  return ch(16) | ch(8) | ch(0);
}

struct Key {
  uint64_t h = 1469598103934665603ull;
  Key& Add(int64_t v) {
    h = MixWord(h, static_cast<uint64_t>(v));
    return *this;
  }
  Key& Add(const void* p) {
    h = MixWord(h, reinterpret_cast<uintptr_t>(p));
    return *this;
  }
  Key& Add(std::string_view s) {
    h = MixText(h, s);
    return *this;
  }
};

class TtfMeasure : public TextMeasure {
 public:
  TtfMeasure(TTF_Font* f, std::string& scratch) : font_(f), scratch_(scratch) {}
  float Width(std::string_view run) override {
    if (run.empty()) return 0;
    scratch_.assign(run);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font_, scratch_.c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
  }

 private:
  TTF_Font* font_;
  std::string& scratch_;
};

}  // namespace

// ---------------------------------------------------------------- set-up

SDL_Rect DesignBox(int w, int h) {
  if (w <= 0 || h <= 0) return {0, 0, std::max(w, 0), std::max(h, 0)};
  // 9:16, rounded to whole pixels; a target a pixel off the shape is used whole.
  int bw = w, bh = h;
  if (static_cast<int64_t>(w) * 16 > static_cast<int64_t>(h) * 9 + 16)
    bw = static_cast<int>(std::lround(h * 9.0 / 16.0));
  else if (static_cast<int64_t>(h) * 9 > static_cast<int64_t>(w) * 16 + 9)
    bh = static_cast<int>(std::lround(w * 16.0 / 9.0));
  return {(w - bw) / 2, (h - bh) / 2, bw, bh};
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer) : r_(renderer) {
  // A software renderer draws into memory that keeps the last frame; a GPU's back buffer does not.
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r_, &info) == 0) partial_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SceneRenderer::~SceneRenderer() {
  Evict(true);
  for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

bool SceneRenderer::Init(Resources& resources, std::string& error) {
  const char* files[2] = {kRegularFont, kBoldFont};
  std::filesystem::path paths[2];
  for (int i = 0; i < 2; ++i) {
    auto path = paths[i] = resources.FindContent(files[i]);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in) {
      error = std::string("글꼴 파일이 없어요: ") + files[i] + " (font file missing from the content folders)";
      return false;
    }
    in.seekg(0, std::ios::end);
    font_data_[i].resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(font_data_[i].data()), static_cast<std::streamsize>(font_data_[i].size()));
    if (font_data_[i].empty()) {
      error = std::string("글꼴 파일을 읽을 수 없어요: ") + path.string();
      return false;
    }
  }
  for (int i = 0; i < 2; ++i)
    if (!Font(32, i == 1)) {  // the file that would not open is the one named
      error = std::string("글꼴 파일을 열 수 없어요: ") + paths[i].string() + ": " + TTF_GetError();
      return false;
    }
  return true;
}

TTF_Font* SceneRenderer::Font(int px, bool bold) {
  int key = px * 2 + (bold ? 1 : 0);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  auto& data = font_data_[bold ? 1 : 0];
  if (data.empty()) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, px) : nullptr;
  if (f) TTF_SetFontHinting(f, TTF_HINTING_NONE);
  fonts_[key] = f;
  return f;
}

std::u32string SceneRenderer::MissingGlyphs(std::string_view text, bool bold) {
  std::u32string missing;
  TTF_Font* f = Font(32, bold);
  for (auto [at, u] : utf8::CodePoints(text)) {
    const char32_t cp = u.value;  // an invalid byte is drawn as U+FFFD
    if (cp < 0x20 || cp == 0x7F) continue;
    if (!f || !TTF_GlyphIsProvided32(f, cp))
      if (missing.find(cp) == std::u32string::npos) missing.push_back(cp);
  }
  return missing;
}

int SceneRenderer::TextWidth(std::string_view text, int px, bool bold) {
  TTF_Font* f = Font(px, bold);
  if (!f) return 0;
  TtfMeasure m(f, scratch_);
  return static_cast<int>(m.Width(text));
}

void SceneRenderer::LayoutText(std::string_view text, int px, bool bold, int wrap, std::vector<TextLine>& out) {
  TTF_Font* f = Font(px, bold);
  if (!f) return;
  TtfMeasure m(f, scratch_);
  BreakLines(text, static_cast<float>(wrap), m, out);
}

void SceneRenderer::Report(const std::string& message) {
  if (std::find(problems_.begin(), problems_.end(), message) != problems_.end()) return;
  problems_.push_back(message);
  std::fprintf(stderr, "lumicel: %s\n", message.c_str());
  if (engine_) {
    engine_->log().Write(message);
    engine_->RecordLog(message);
  }
}

// ---------------------------------------------------------------- turning

namespace {

// A copy of a surface turned by `turn` (clockwise on screen, mirrored top to bottom first),
// sampled bilinearly, on a clear surface just big enough. Frees the source.
SDL_Surface* TurnSurface(SDL_Surface* src, int quarter_degrees, bool flip) {
  float a = static_cast<float>(quarter_degrees) / 4.0f * 3.14159265358979f / 180.0f;
  float cs = std::cos(a), sn = std::sin(a);
  int w = src->w, h = src->h;
  int W = static_cast<int>(std::ceil(std::fabs(w * cs) + std::fabs(h * sn))) + 2;
  int H = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * cs))) + 2;
  W = std::min(W, kMaxPixels), H = std::min(H, kMaxPixels);
  SDL_Surface* dst = NewSurface(W, H);
  if (!dst) {
    SDL_FreeSurface(src);
    return nullptr;
  }
  auto fetch = [&](int x, int y, float* acc, float weight) {
    if (x < 0 || y < 0 || x >= w || y >= h || weight <= 0) return;
    uint32_t p = Row(src, y)[x];
    float al = static_cast<float>(p >> 24) * weight;
    acc[0] += al;
    acc[1] += static_cast<float>((p >> 16) & 0xFF) * al;
    acc[2] += static_cast<float>((p >> 8) & 0xFF) * al;
    acc[3] += static_cast<float>(p & 0xFF) * al;
  };
  for (int y = 0; y < H; ++y) {
    uint32_t* row = Row(dst, y);
    for (int x = 0; x < W; ++x) {
      float dx = x + 0.5f - W / 2.0f, dy = y + 0.5f - H / 2.0f;
      float u = cs * dx + sn * dy, v = -sn * dx + cs * dy;
      if (flip) v = -v;
      float sx = u + w / 2.0f - 0.5f, sy = v + h / 2.0f - 0.5f;
      int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      float fx = sx - x0, fy = sy - y0;
      float acc[4] = {0, 0, 0, 0};
      fetch(x0, y0, acc, (1 - fx) * (1 - fy));
      fetch(x0 + 1, y0, acc, fx * (1 - fy));
      fetch(x0, y0 + 1, acc, (1 - fx) * fy);
      fetch(x0 + 1, y0 + 1, acc, fx * fy);
      if (acc[0] <= 0.5f) continue;
      auto ch = [&](float v) { return static_cast<uint32_t>(std::clamp(std::lround(v / acc[0]), 0L, 255L)); };
      row[x] = (static_cast<uint32_t>(std::clamp(std::lround(acc[0]), 0L, 255L)) << 24) | (ch(acc[1]) << 16) |
               (ch(acc[2]) << 8) | ch(acc[3]);
    }
  }
  SDL_FreeSurface(src);
  return dst;
}

// Pictures whose edge pixels are all but opaque are made fully opaque: they can then be copied
// without blending, which is several times faster in software.
bool MakeOpaqueIfNearly(SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    const uint32_t* row = Row(s, y);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) < 0xF0) return false;
  }
  for (int y = 0; y < s->h; ++y) {
    uint32_t* row = Row(s, y);
    for (int x = 0; x < s->w; ++x) row[x] |= 0xFF000000u;
  }
  return true;
}

uint32_t Rgba(Color c) {
  return (static_cast<uint32_t>(Byte(c.r)) << 24) | (Byte(c.g) << 16) | (Byte(c.b) << 8) | Byte(c.a);
}

int64_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- the frame

namespace {
int64_t Area(const SDL_Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

// The whole pixels surely inside a quad drawn scaled (its edge pixels may be left partly).
SDL_Rect Inside(const ScreenQuad& q) {
  int x0 = static_cast<int>(std::ceil(q.cx - q.w / 2)) + 1, y0 = static_cast<int>(std::ceil(q.cy - q.h / 2)) + 1;
  int x1 = static_cast<int>(std::floor(q.cx + q.w / 2)) - 1, y1 = static_cast<int>(std::floor(q.cy + q.h / 2)) - 1;
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// SDL_HasIntersection without the call into the library (it is asked for every item, for every
// changed rect, every frame).
inline bool Meets(const SDL_Rect& a, const SDL_Rect& b) {
  return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
         b.y < a.y + a.h;
}

void Grow(SDL_Rect& into, const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  if (into.w <= 0 || into.h <= 0)
    into = r;
  else
    SDL_UnionRect(&into, &r, &into);
}

// Few rects from many, without drawing much that did not change: overlapping or close ones are
// joined where the box around both adds little (each rect costs a pass over the items and a
// request to the display, each pixel a few layers of blending), then the pairs that add least
// until there are few enough.
void MergeRects(std::vector<SDL_Rect>& rects) {
  constexpr int64_t kSlack = 24 * 24;
  constexpr std::size_t kMost = 24;
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
        SDL_Rect u;
        SDL_UnionRect(&rects[i], &rects[j], &u);
        if (Area(u) <= Area(rects[i]) + Area(rects[j]) + kSlack) {
          rects[i] = u;
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
        }
      }
  }
  while (rects.size() > kMost) {
    std::size_t bi = 0, bj = 1;
    int64_t best = INT64_MAX;
    for (std::size_t i = 0; i < rects.size(); ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j) {
        SDL_Rect u;
        SDL_UnionRect(&rects[i], &rects[j], &u);
        int64_t added = Area(u) - Area(rects[i]) - Area(rects[j]);
        if (added < best) best = added, bi = i, bj = j;
      }
    SDL_UnionRect(&rects[bi], &rects[bj], &rects[bi]);
    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
  }
}
}  // namespace

void SceneRenderer::DrawItems(Engine& engine, const std::vector<DrawItem>& items) {
  engine_ = &engine;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(r_, &ow, &oh);
  SDL_RenderSetClipRect(r_, nullptr);
  SDL_RenderGetViewport(r_, &view_);
  clip_ = {0, 0, 0, 0};
  SDL_SetRenderDrawColor(r_, 0xFF, 0xFF, 0xFF, 0xFF);
  SDL_RenderClear(r_);
  ScreenMap map{1, static_cast<float>(oh)};
  measuring_ = false;
  for (const DrawItem& it : items) DrawOne(it, map);
}

void SceneRenderer::DrawOne(const DrawItem& it, const ScreenMap& map) {
  switch (it.kind) {
    case DrawKind::Panel:
      DrawPanel(it, map);
      break;
    case DrawKind::Picture:
      DrawPicture(it, map);
      break;
    case DrawKind::Text:
      DrawText(it, map);
      break;
  }
}

void SceneRenderer::Bound(float x, float y, float w, float h) {
  SDL_Rect r{static_cast<int>(std::floor(x)) - 2, static_cast<int>(std::floor(y)) - 2,
             static_cast<int>(std::ceil(w)) + 5, static_cast<int>(std::ceil(h)) + 5};
  Grow(bounds_, r);
}

// A rect of whole pixels drawn exactly (a fill, or a copy to whole pixels): nothing lies outside.
void SceneRenderer::Bound(const SDL_Rect& r) { Grow(bounds_, r); }

// A rect of pixels the item being measured covers fully opaque; the two largest are kept.
void SceneRenderer::Solid(const SDL_Rect& r) {
  if (r.w <= 0 || r.h <= 0) return;
  if (Area(r) > Area(solid_[0])) {
    solid_[1] = solid_[0];
    solid_[0] = r;
  } else if (Area(r) > Area(solid_[1])) {
    solid_[1] = r;
  }
}

namespace {
// Whether every pixel of `r` is opaque in an opaque rounded rect (`box`, corners of radius
// `radius`): a corner pixel is where its centre lies within radius - 0.5 of the rect inside the
// corners (kept to radius - 1 here). The shape is convex: its four corner pixels tell.
bool InsideRounded(const SDL_Rect& r, const SDL_Rect& box, int radius) {
  if (radius <= 0 || r.w <= 0 || r.h <= 0) return false;
  const float in_x0 = static_cast<float>(box.x + radius), in_x1 = static_cast<float>(box.x + box.w - radius);
  const float in_y0 = static_cast<float>(box.y + radius), in_y1 = static_cast<float>(box.y + box.h - radius);
  const float most = static_cast<float>(radius - 1);
  for (float x : {r.x + 0.5f, r.x + r.w - 0.5f})
    for (float y : {r.y + 0.5f, r.y + r.h - 0.5f}) {
      float dx = std::max({in_x0 - x, 0.0f, x - in_x1}), dy = std::max({in_y0 - y, 0.0f, y - in_y1});
      if (dx * dx + dy * dy > most * most) return false;
    }
  return true;
}

// Whether an item's opaque parts hold the whole rect.
bool Covers(const SDL_Rect (&solid)[2], const SDL_Rect& round, int radius, const SDL_Rect& r) {
  for (const SDL_Rect& s : solid)
    if (s.w > 0 && s.h > 0 && s.x <= r.x && s.y <= r.y && s.x + s.w >= r.x + r.w && s.y + s.h >= r.y + r.h) return true;
  return InsideRounded(r, round, radius);
}

// Cuts `hole` out of every rect of `pieces` (into `out`): what lies above, below, left and right.
void CutOut(const std::vector<SDL_Rect>& pieces, const SDL_Rect& hole, std::vector<SDL_Rect>& out) {
  out.clear();
  for (const SDL_Rect& p : pieces) {
    if (!Meets(p, hole)) {
      out.push_back(p);
      continue;
    }
    int px1 = p.x + p.w, py1 = p.y + p.h, sx1 = hole.x + hole.w, sy1 = hole.y + hole.h;
    int y0 = std::max(p.y, hole.y), y1 = std::min(py1, sy1);
    if (hole.y > p.y) out.push_back({p.x, p.y, p.w, hole.y - p.y});
    if (sy1 < py1) out.push_back({p.x, sy1, p.w, py1 - sy1});
    if (hole.x > p.x) out.push_back({p.x, y0, hole.x - p.x, y1 - y0});
    if (sx1 < px1) out.push_back({sx1, y0, px1 - sx1, y1 - y0});
  }
}
}  // namespace

// Adds to the dirty parts what of `r` shows a change: not the holes (parts known to look as they
// did), nor what is hidden under the opaque parts of the items drawn after item `item` (the order
// of the items being the same as in the last frame).
void SceneRenderer::AddVisible(const SDL_Rect& r, std::size_t item, const SDL_Rect& screen, const SDL_Rect* holes,
                               int n_holes) {
  SDL_Rect c;
  if (r.w <= 0 || r.h <= 0 || !SDL_IntersectRect(&r, &screen, &c)) return;
  pieces_.assign(1, c);
  for (int i = 0; i < n_holes && !pieces_.empty(); ++i)
    if (holes[i].w > 0 && holes[i].h > 0) {
      CutOut(pieces_, holes[i], cut_);
      pieces_.swap(cut_);
    }
  // The box around the pieces: most opaque parts drawn later lie elsewhere and cut nothing.
  auto around = [&] {
    SDL_Rect b{0, 0, 0, 0};
    for (const SDL_Rect& p : pieces_) Grow(b, p);
    return b;
  };
  SDL_Rect box = around();
  for (std::size_t j = item + 1; j < now_.size() && !pieces_.empty() && pieces_.size() <= 16; ++j)
    for (const SDL_Rect& s : now_[j].solid)
      if (s.w > 0 && s.h > 0 && Meets(s, box)) {
        CutOut(pieces_, s, cut_);
        pieces_.swap(cut_);
        box = around();
      }
  dirty_.insert(dirty_.end(), pieces_.begin(), pieces_.end());
}

bool SceneRenderer::Draw(Engine& engine, const DrawOptions& options, bool force) {
  return DrawFrame(engine, options, force, false);
}

void SceneRenderer::DrawAgainWhole(Engine& engine, const DrawOptions& options) {
  if (drawn_once_) DrawFrame(engine, options, true, true);
}

bool SceneRenderer::DrawFrame(Engine& engine, const DrawOptions& options, bool force, bool again) {
  engine_ = &engine;
  items_.clear();
  uint64_t sig = CollectDrawList(engine, options, items_);
  // The screen is the renderer's viewport (the design box of a letterboxed window).
  SDL_Rect view{0, 0, 0, 0};
  SDL_RenderGetViewport(r_, &view);
  if (view.w <= 0 || view.h <= 0) {
    view = {0, 0, 0, 0};
    SDL_GetRendererOutputSize(r_, &view.w, &view.h);
  }
  int ow = view.w, oh = view.h;
  view_ = view;
  clip_ = {0, 0, 0, 0};
  sig = HashBytes(&view, sizeof view, sig);
  if (!force && drawn_once_ && sig == last_signature_) return false;
  last_signature_ = sig;
  drawn_once_ = true;
  if (!again) {
    ++frame_;
    ++stats_.frames;
  }

  ScreenMap map = ScreenMapOf(engine);
  SDL_Rect screen{0, 0, ow, oh};
  // Who every item is (its object and part, or an overlay's place among the overlays), and what
  // it covers and shows now. An item's signature takes in the one drawn before it, so that a
  // change of order counts as a change.
  ids_.clear();
  std::size_t overlays = 0;
  for (const DrawItem& it : items_) {
    uint64_t tag = static_cast<uint64_t>(it.kind) * 31 + static_cast<uint64_t>(it.role);
    std::size_t place = it.object ? 0 : overlays++;
    const uint64_t object = it.object ? it.object->id() : 0;  // identity, not contents
    ids_.push_back(it.object ? MixWord(MixWord(1469598103934665603ull, tag), object)
                             : MixWord(MixWord(0x5eed0000u, tag), place));
  }
  auto measure = [&](std::size_t i) {
    bounds_ = {0, 0, 0, 0};
    solid_[0] = solid_[1] = {0, 0, 0, 0};
    variant_ = 0;
    settled_ = -1000;
    flat_ = 0;
    draws_ = 0;
    round_ = {0, 0, 0, 0};
    radius_ = 0;
    DrawOne(items_[i], map);
    // What it shows: the drawing calls it makes (equal calls draw equal pixels).
    uint64_t prev = i ? ids_[i - 1] : 0;
    now_.push_back({ids_[i],
                    MixWord(variant_, prev),
                    bounds_,
                    {solid_[0], solid_[1]},
                    items_[i].signature,
                    settled_,
                    draws_ == 1 ? flat_ : 0,
                    round_,
                    draws_ == 1 ? radius_ : 0});
  };
  bool full =
      force || !partial_ || !have_last_ || ow != last_w_ || oh != last_h_ || view.x != last_x_ || view.y != last_y_;
  now_.clear();
  if (!full) {
    // Software drawing keeps the last frame's pixels: only what changed is drawn again.
    bool same_order = ids_.size() == last_.size();
    for (std::size_t i = 0; same_order && i < ids_.size(); ++i) same_order = ids_[i] == last_[i].id;
    bool same_map = map.scale == last_map_.scale && map.height == last_map_.height;
    // An item that shows what it showed, in the same place among the same items, and that has
    // held still long enough that its textures are the settled ones, draws as it drew: it is
    // not measured again (except now and then, which keeps its textures in use).
    bool refresh = frame_ % kRefreshFrames == 0;
    measuring_ = true;
    for (std::size_t i = 0; i < items_.size(); ++i) {
      if (same_order && same_map && !refresh && last_[i].look == items_[i].signature &&
          frame_ - last_[i].settled > kSettleFrames)
        now_.push_back(last_[i]);
      else
        measure(i);
    }
    measuring_ = false;
    // With the same items in the same order as last frame, a change under an opaque item drawn
    // later (a pulsing button under a dialog) shows nothing and is not drawn again.
    // The same items in the same order are matched place by place; otherwise by id.
    sorted_.clear();
    if (!same_order) {
      sorted_.assign(last_.begin(), last_.end());
      std::sort(sorted_.begin(), sorted_.end(), [](const Covered& a, const Covered& b) { return a.id < b.id; });
    }
    matched_.assign(sorted_.size(), 0);
    dirty_.clear();
    std::size_t k = 0;
    SDL_Rect holes[2] = {};
    int n_holes = 0;
    auto add = [&](const SDL_Rect& r) {
      SDL_Rect c;
      if (same_order)
        AddVisible(r, k, screen, holes, n_holes);
      else if (r.w > 0 && r.h > 0 && SDL_IntersectRect(&r, &screen, &c))
        dirty_.push_back(c);
    };
    for (k = 0; k < now_.size(); ++k) {
      const Covered& n = now_[k];
      const Covered* it = same_order ? &last_[k] : nullptr;
      if (!same_order) {
        auto at = std::lower_bound(sorted_.begin(), sorted_.end(), n.id,
                                   [](const Covered& a, uint64_t id) { return a.id < id; });
        while (at != sorted_.end() && at->id == n.id && matched_[static_cast<std::size_t>(at - sorted_.begin())]) ++at;
        if (at != sorted_.end() && at->id == n.id) {
          matched_[static_cast<std::size_t>(at - sorted_.begin())] = 1;
          it = &*at;
        }
      }
      bool found = it != nullptr;
      if (found && it->sig == n.sig && SDL_RectEquals(&it->box, &n.box)) continue;
      // A plain opaque panel that only moved or changed size looks as it did where it covers
      // both then and now: only the edges between are drawn again (a pulsing button).
      n_holes = 0;
      if (same_order && found && n.flat != 0 && n.flat == it->flat)
        for (int h = 0; h < 2; ++h)
          if (SDL_IntersectRect(&n.solid[h], &it->solid[h], &holes[n_holes])) ++n_holes;
      add(n.box);
      if (found) add(it->box);
    }
    n_holes = 0;
    for (std::size_t i = 0; i < sorted_.size(); ++i)
      if (!matched_[i]) add(sorted_[i].box);
    MergeRects(dirty_);
    int64_t area = 0;
    for (auto& r : dirty_) area += Area(r);
    if (area * 10 > Area(screen) * 6) full = true;
  }
  drew_whole_ = full;
  if (full) {
    now_.clear();
    SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r_, 0xFF, 0xF6, 0xF0, 0xFF);
    SDL_RenderSetViewport(r_, nullptr);  // the bars beside the design box too
    SDL_RenderClear(r_);
    SDL_RenderSetViewport(r_, &view);
    for (std::size_t i = 0; i < items_.size(); ++i) measure(i);
  } else {
    ++stats_.partial;
    for (const SDL_Rect& rect : dirty_) {
      // What an opaque item covers whole is hidden: drawing starts at the last such item.
      std::size_t after = items_.size();  // one past the last item that covers it (0: none does)
      while (after > 0 && !Covers(now_[after - 1].solid, now_[after - 1].round, now_[after - 1].radius, rect)) --after;
      SDL_RenderSetClipRect(r_, &rect);
      clip_ = rect;
      if (after == 0 && !FillOpaque(rect, kGround)) {
        SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r_, 0xFF, 0xF6, 0xF0, 0xFF);
        SDL_RenderFillRect(r_, &rect);
      }
      for (std::size_t i = after > 0 ? after - 1 : 0; i < items_.size(); ++i)
        if (Meets(now_[i].box, rect)) DrawOne(items_[i], map);
    }
    SDL_RenderSetClipRect(r_, nullptr);
    clip_ = {0, 0, 0, 0};
  }
  last_.swap(now_);
  last_map_ = map;
  have_last_ = true;
  last_w_ = ow, last_h_ = oh;
  last_x_ = view.x, last_y_ = view.y;
  if (frame_ % kRefreshFrames == 0 && !again) Evict();  // every texture on screen was used this frame
  stats_.textures = pictures_.size() + texts_.size() + shapes_.size();
  return true;
}

SceneRenderer::Track& SceneRenderer::TrackOf(const DrawItem& it, float w, float h) {
  if (!it.object) {  // overlays hold still while shown
    overlay_ = Track{};
    return overlay_;
  }
  // Keyed by the object's serial: a new object at a destroyed one's address is not taken for it
  // changing size or colour.
  const uint64_t key = it.object->id() * 4 + static_cast<uint64_t>(it.kind);
  // The map is asked several times a frame for each item: a small table of where its tracks are
  // answers first (an element of the map stays where it is until it is erased).
  TrackSlot& slot = track_slots_[MixWord(0, key) >> (64 - kTrackSlotBits)];
  if (!slot.track || slot.key != key) slot = {key, &tracks_[key]};
  Track& t = *slot.track;
  t.seen = frame_;
  uint32_t rgba = Rgba(it.color);
  if (std::fabs(t.w - w) > 0.5f || std::fabs(t.h - h) > 0.5f) {
    if (t.w > 0) t.sized = frame_;
    t.w = w, t.h = h;
  }
  if (t.rgba != rgba) {
    if (t.w > 0 && t.rgba != 0) t.coloured = frame_;
    t.rgba = rgba;
  }
  settled_ = std::max({settled_, t.sized, t.coloured, t.turned});
  return t;
}

SceneRenderer::Turn SceneRenderer::TurnFor(const DrawItem& it, const ScreenQuad& q, Track& t) {
  Turn turn = TurnOf(q);
  if (turn.quarterDegrees != t.turn) {
    if (t.turn >= 0) t.turned = frame_;
    t.turn = turn.quarterDegrees;
  }
  settled_ = std::max(settled_, t.turned);
  // Something that keeps turning is drawn from turns 3 degrees apart, each made once.
  if (it.object && frame_ - t.turned < 30) turn.quarterDegrees = (turn.quarterDegrees + 6) / 12 * 12 % 1440;
  return turn;
}

void SceneRenderer::Blit(Tex& t, const ScreenQuad& q, Color c, bool snap, const SDL_Rect* src) {
  if (!t.tex) return;
  t.used = frame_;
  // A baked texture has its colour and opacity in its pixels: no modulation, the fast copy.
  uint8_t a = t.baked ? 255 : Byte(c.a);
  uint8_t mr = t.baked ? 255 : Byte(c.r), mg = t.baked ? 255 : Byte(c.g), mb = t.baked ? 255 : Byte(c.b);
  bool solid = t.opaque && a == 255;
  int sw = src ? src->w : t.w, sh = src ? src->h : t.h;
  SDL_FRect dst{q.cx - q.w / 2, q.cy - q.h / 2, q.w, q.h};
  bool exact = snap || (std::fabs(q.w - sw) < 1 && std::fabs(q.h - sh) < 1);
  SDL_Rect d{0, 0, 0, 0};
  if (exact) {
    // One texture pixel to one screen pixel, on the pixel grid: crisp, and the fastest copy.
    d = {static_cast<int>(std::lround(q.cx - sw / 2.0f)), static_cast<int>(std::lround(q.cy - sh / 2.0f)), sw, sh};
  } else if (partial_) {
    // Software draws whole pixels: the copy goes to the rect it would cover, so that a frame
    // is known to look the same as the last one exactly when its copies are the same.
    int x0 = static_cast<int>(std::lround(dst.x)), y0 = static_cast<int>(std::lround(dst.y));
    d = {x0, y0, static_cast<int>(std::lround(dst.x + dst.w)) - x0, static_cast<int>(std::lround(dst.y + dst.h)) - y0};
    exact = true;
  }
  if (exact) {
    Bound(d);
    if (solid) Solid(snap || (d.w == sw && d.h == sh) ? d : SDL_Rect{d.x + 1, d.y + 1, d.w - 2, d.h - 2});
  } else {
    Bound(dst.x, dst.y, dst.w, dst.h);
    if (solid) Solid(Inside(q));
  }
  // What the copy puts on screen (a texture's serial names its pixels).
  Note({2, static_cast<int64_t>(t.serial), src ? src->x : -1, src ? src->y : -1, sw, sh, d.x, d.y, d.w, d.h,
        exact ? 0 : Bits(dst.x), exact ? 0 : Bits(dst.y), exact ? 0 : Bits(dst.w), exact ? 0 : Bits(dst.h),
        (mr << 24) | (mg << 16) | (mb << 8) | a, solid});
  if (measuring_ || (exact && !InClip(d))) return;
  // One see-through colour throughout (a dimming layer): blended here, by a table of what SDL's
  // blend does to each byte.
  if (exact && t.flat && t.baked && !solid && !src && d.w == sw && d.h == sh && BlendFlat(t.argb, d)) return;
  Tex* from = &t;
  const SDL_Rect* part = src;
  if (exact && (d.w != sw || d.h != sh) && target_) {
    // A scaled copy that lies on the target whole: SDL scales it into a new surface and blends
    // that; the scaled picture is made once instead and copied as it is (the same pixels).
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    bool inside = d.x + view_.x >= 0 && d.y + view_.y >= 0 && d.x + view_.x + d.w <= target_->w &&
                  d.y + view_.y + d.h <= target_->h;
    if (inside && SDL_GetTextureScaleMode(t.tex, &mode) == 0 && mode == SDL_ScaleModeLinear)
      if (Tex* scaled = Stretched(t, src, d.w, d.h)) from = scaled, part = nullptr;
  }
  SDL_SetTextureColorMod(from->tex, mr, mg, mb);
  SDL_SetTextureAlphaMod(from->tex, a);
  SDL_SetTextureBlendMode(from->tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  if (exact)
    SDL_RenderCopy(r_, from->tex, part, &d);
  else
    SDL_RenderCopyF(r_, t.tex, src, &dst);
}

bool SceneRenderer::BlendFlat(uint32_t argb, const SDL_Rect& d) {
  SDL_Surface* s = target_;
  if (!s || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s) || (argb >> 24) == 0xFF) return false;
  SDL_Rect r;
  if (!OnTarget(d, r)) return true;
  const uint32_t format = s->format->format;
  FlatBlend* table = nullptr;
  for (FlatBlend& f : flat_blends_)
    if (f.format == format && f.argb == argb) table = &f;
  if (!table) {
    // SDL's blend of a pixel of the colour over a ramp of every byte value gives the table; a few
    // more pixels of mixed bytes check that each byte is blended on its own.
    if (flat_blends_.size() >= 16) flat_blends_.clear();
    FlatBlend& f = flat_blends_.emplace_back();
    f.format = format, f.argb = argb;
    constexpr int kChecks = 64;
    SDL_Surface* ramp = SDL_CreateRGBSurfaceWithFormat(0, 256 + kChecks, 1, 32, format);
    SDL_Surface* colour = SDL_CreateRGBSurfaceWithFormat(0, 256 + kChecks, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    uint32_t mixed[kChecks];
    if (ramp && colour && !SDL_MUSTLOCK(ramp)) {
      auto* px = static_cast<uint32_t*>(ramp->pixels);
      uint32_t seed = 0x9E3779B9u ^ argb;
      for (int i = 0; i < 256; ++i) px[i] = 0x01010101u * static_cast<uint32_t>(i);
      for (int i = 0; i < kChecks; ++i) {
        seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
        px[256 + i] = mixed[i] = seed;
      }
      SDL_FillRect(colour, nullptr, argb);
      SDL_SetSurfaceBlendMode(colour, SDL_BLENDMODE_BLEND);
      if (SDL_BlitSurface(colour, nullptr, ramp, nullptr) == 0) {
        for (int i = 0; i < 256; ++i)
          for (int b = 0; b < 4; ++b) f.byte[b][i] = static_cast<uint8_t>(px[i] >> (8 * b));
        f.exact = true;
        for (int i = 0; i < kChecks && f.exact; ++i) {
          uint32_t want = 0;
          for (int b = 0; b < 4; ++b) want |= static_cast<uint32_t>(f.byte[b][(mixed[i] >> (8 * b)) & 0xFF]) << (8 * b);
          f.exact = want == px[256 + i];
        }
      }
    }
    if (ramp) SDL_FreeSurface(ramp);
    if (colour) SDL_FreeSurface(colour);
    table = &f;
  }
  if (!table->exact) return false;
  SDL_RenderFlush(r_);  // what SDL was asked to draw before lies under it
  const auto& b = table->byte;
  for (int y = r.y; y < r.y + r.h; ++y) {
    uint32_t* row = Row(s, y);
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint32_t p = row[x];
      row[x] = b[0][p & 0xFF] | static_cast<uint32_t>(b[1][(p >> 8) & 0xFF]) << 8 |
               static_cast<uint32_t>(b[2][(p >> 16) & 0xFF]) << 16 | static_cast<uint32_t>(b[3][p >> 24]) << 24;
    }
  }
  return true;
}

SceneRenderer::Tex* SceneRenderer::Stretched(Tex& t, const SDL_Rect* src, int w, int h) {
  constexpr int kMostPixels = 160 * 160;  // small pictures that pulse; a large zoom is scaled as it goes
  constexpr std::size_t kMost = 64;
  if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > kMostPixels) return nullptr;
  uint64_t key = Key()
                     .Add(static_cast<int64_t>(t.serial))
                     .Add(int64_t{src ? src->x : -1})
                     .Add(int64_t{src ? src->y : -1})
                     .Add(int64_t{src ? src->w : -1})
                     .Add(int64_t{src ? src->h : -1})
                     .Add(int64_t{w})
                     .Add(int64_t{h})
                     .h;
  if (Tex* found = Cached(stretched_, kStretched, key); found && found->w == w && found->h == h) {
    found->used = frame_;
    return found;
  }
  if (stretched_.size() >= kMost) {
    for (auto& [k, e] : stretched_) SDL_DestroyTexture(e.tex);
    stretched_.clear();
    Forget();
  }
  SDL_Texture* tex = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!tex) return nullptr;
  SDL_Texture* before = SDL_GetRenderTarget(r_);
  if (SDL_SetRenderTarget(r_, tex) != 0) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  // Copied without blending or tint, SDL scales straight into the texture: what it scales into
  // its own surface before blending a scaled copy.
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r_, 0, 0, 0, 0);
  SDL_RenderClear(r_);
  SDL_SetTextureColorMod(t.tex, 0xFF, 0xFF, 0xFF);
  SDL_SetTextureAlphaMod(t.tex, 0xFF);
  SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_NONE);
  SDL_Rect all{0, 0, w, h};
  bool ok = SDL_RenderCopy(r_, t.tex, src, &all) == 0 && SDL_RenderFlush(r_) == 0;
  SDL_SetRenderTarget(r_, before);
  SDL_RenderSetViewport(r_, &view_);
  SDL_RenderSetClipRect(r_, clip_.w > 0 && clip_.h > 0 ? &clip_ : nullptr);
  if (!ok) {
    SDL_DestroyTexture(tex);
    return nullptr;
  }
  Tex out;
  out.tex = tex;
  out.w = w, out.h = h;
  out.used = frame_;
  out.serial = ++serial_;
  out.opaque = t.opaque;
  out.baked = t.baked;
  return &(stretched_[key] = out);
}

// Adds what a drawing call puts on screen to the signature of the item being drawn.
void SceneRenderer::Note(std::initializer_list<int64_t> values) {
  ++draws_;
  for (int64_t v : values) {
    variant_ = (variant_ ^ static_cast<uint64_t>(v)) * 0x9E3779B97F4A7C15ull;
    variant_ ^= variant_ >> 29;  // high bits reach the low ones: no two changes cancel out
  }
}

void SceneRenderer::BlitTurned(Tex& t, int upright_w, const ScreenQuad& q, Color c) {
  float k = upright_w > 0 ? q.w / static_cast<float>(upright_w) : 1;
  ScreenQuad box{q.cx, q.cy, t.w * k, t.h * k, 0, false, false};
  Blit(t, box, c, std::fabs(k - 1) < 0.02f);
}

SceneRenderer::Turn SceneRenderer::TurnOf(const ScreenQuad& q) {
  int qd = static_cast<int>(std::lround(q.angle * 4)) % 1440;
  if (qd < 0) qd += 1440;
  return {qd, q.flipY};
}

// ---------------------------------------------------------------- panels

void SceneRenderer::DrawPanel(const DrawItem& it, const ScreenMap& map) {
  ScreenQuad q = ToScreen(it.frame, it.min, it.size, map);
  Vec2 ps = PixelScale(it.frame, map);
  Track& tr = TrackOf(it, q.w, q.h);
  const float k = std::min(ps.x, ps.y);
  if (it.stroke > 0) {
    OutlineQuad(q, it.color, it.radius * k, it.stroke * k, TurnFor(it, q, tr));
    return;
  }
  bool steady = frame_ - tr.sized >= 30 && frame_ - tr.coloured >= 30;
  FillQuad(q, it.color, it.radius * k, steady, TurnFor(it, q, tr));
}

// The outline of a rounded rect, `stroke_px` wide inside its edge, from one texture of its shape.
void SceneRenderer::OutlineQuad(const ScreenQuad& q, Color c, float radius_px, float stroke_px, Turn turn) {
  if (q.w < 0.5f || q.h < 0.5f || q.w > kMaxPixels || q.h > kMaxPixels) return;
  int x0 = static_cast<int>(std::lround(q.cx - q.w / 2)), x1 = static_cast<int>(std::lround(q.cx + q.w / 2));
  int y0 = static_cast<int>(std::lround(q.cy - q.h / 2)), y1 = static_cast<int>(std::lround(q.cy + q.h / 2));
  int w = std::max(x1 - x0, 1), h = std::max(y1 - y0, 1);
  if (!turn.none()) {
    w = std::clamp(static_cast<int>(std::lround(q.w)), 1, kMaxPixels);
    h = std::clamp(static_cast<int>(std::lround(q.h)), 1, kMaxPixels);
  }
  int r = std::clamp(static_cast<int>(std::lround(radius_px)), 0, std::min(w, h) / 2);
  int stroke = std::clamp(static_cast<int>(std::lround(stroke_px)), 1, std::max(1, std::min(w, h) / 2));
  Tex* t = PanelTexture(w, h, r, Rgba(c), turn, stroke);
  if (!t) return;
  if (!turn.none()) {
    BlitTurned(*t, w, q, c);
    return;
  }
  ScreenQuad box{x0 + w / 2.0f, y0 + h / 2.0f, static_cast<float>(w), static_cast<float>(h), 0, false, false};
  Blit(*t, box, c, true);
}

void SceneRenderer::FillQuad(const ScreenQuad& q, Color c, float radius_px, bool steady, Turn turn) {
  if (q.w < 0.5f || q.h < 0.5f) return;
  if (q.w > kMaxPixels * 4 || q.h > kMaxPixels * 4) return;
  uint8_t a = Byte(c.a);
  if (!turn.none()) {
    int w = std::clamp(static_cast<int>(std::lround(q.w)), 1, kMaxPixels);
    int h = std::clamp(static_cast<int>(std::lround(q.h)), 1, kMaxPixels);
    int r = std::clamp(static_cast<int>(std::lround(radius_px)), 0, std::min(w, h) / 2);
    if (Tex* t = PanelTexture(w, h, r, Rgba(c), turn)) BlitTurned(*t, w, q, c);
    return;
  }
  int x0 = static_cast<int>(std::lround(q.cx - q.w / 2)), x1 = static_cast<int>(std::lround(q.cx + q.w / 2));
  int y0 = static_cast<int>(std::lround(q.cy - q.h / 2)), y1 = static_cast<int>(std::lround(q.cy + q.h / 2));
  int w = x1 - x0, h = y1 - y0;
  if (w <= 0 || h <= 0) return;
  int r = std::clamp(static_cast<int>(std::lround(radius_px)), 0, std::min(w, h) / 2);
  if (a < 255 && steady && w <= kMaxPixels && h <= kMaxPixels) {
    // A see-through panel that holds still: one texture with its colour in it, which software
    // blends much faster than a filled rect.
    if (Tex* t = PanelTexture(w, h, r, Rgba(c), {})) {
      ScreenQuad box{x0 + w / 2.0f, y0 + h / 2.0f, static_cast<float>(w), static_cast<float>(h), 0, false, false};
      Blit(*t, box, c, true);
      return;
    }
  }
  Bound(SDL_Rect{x0, y0, w, h});
  if (a == 255) {  // the rounded corners aside, opaque
    Solid({x0, y0 + r, w, h - 2 * r});
    Solid({x0 + r, y0, w - 2 * r, h});
    round_ = {x0, y0, w, h};  // and inside its corners too
    radius_ = r;
  }
  // The corners of an opaque panel that holds still have its colour in their pixels: a copy
  // without colour modulation, which software blends several times faster (a circle is all
  // corners).
  const bool baked = a == 255 && steady;
  Tex* corner = r > 0 ? CornerTexture(r, baked ? Rgba(c) >> 8 : 0xFFFFFF) : nullptr;
  if (corner) corner->used = frame_;
  Note({1, x0, y0, w, h, r, static_cast<int64_t>(Rgba(c)), corner ? static_cast<int64_t>(corner->serial) : 0});
  // Inside its solid parts it shows one colour, wherever it is and whatever its corners.
  if (a == 255) flat_ = static_cast<uint64_t>(Rgba(c)) | 1ull << 40;
  if (measuring_) return;
  // Drawn where it is opaque throughout: one colour.
  if (a == 255 && clip_.w > 0 && clip_.h > 0 && InsideRounded(clip_, {x0, y0, w, h}, r) && FillOpaque(clip_, c)) return;
  // Nine pieces: four anti-aliased corners from one circle texture and three plain bands (one
  // piece without corners). Only the pieces inside the clip are drawn.
  SDL_Rect bands[3] = {{x0 + r, y0, w - 2 * r, r}, {x0, y0 + r, w, h - 2 * r}, {x0 + r, y1 - r, w - 2 * r, r}};
  if (r == 0) bands[0] = {x0, y0, w, h}, bands[1] = bands[2] = {0, 0, 0, 0};
  bool state = false;
  for (auto& b : bands) {
    if (b.w <= 0 || b.h <= 0 || !InClip(b) || (a == 255 && FillOpaque(b, c))) continue;
    if (!state) {
      SDL_SetRenderDrawBlendMode(r_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(r_, Byte(c.r), Byte(c.g), Byte(c.b), a);
      state = true;
    }
    SDL_RenderFillRect(r_, &b);
  }
  if (!corner) return;
  SDL_Rect src[4] = {{0, 0, r, r}, {r, 0, r, r}, {0, r, r, r}, {r, r, r, r}};
  SDL_Rect dst[4] = {{x0, y0, r, r}, {x1 - r, y0, r, r}, {x0, y1 - r, r, r}, {x1 - r, y1 - r, r, r}};
  state = false;
  for (int i = 0; i < 4; ++i) {
    if (!InClip(dst[i])) continue;
    if (!state) {
      if (baked)
        SDL_SetTextureColorMod(corner->tex, 0xFF, 0xFF, 0xFF);
      else
        SDL_SetTextureColorMod(corner->tex, Byte(c.r), Byte(c.g), Byte(c.b));
      SDL_SetTextureAlphaMod(corner->tex, a);
      SDL_SetTextureBlendMode(corner->tex, SDL_BLENDMODE_BLEND);
      state = true;
    }
    SDL_RenderCopy(r_, corner->tex, &src[i], &dst[i]);
  }
}

bool SceneRenderer::OnTarget(const SDL_Rect& d, SDL_Rect& out) const {
  SDL_Rect area{0, 0, view_.w, view_.h};
  if (clip_.w > 0 && clip_.h > 0 && !SDL_IntersectRect(&area, &clip_, &area)) return false;
  if (!SDL_IntersectRect(&d, &area, &out)) return false;
  out.x += view_.x, out.y += view_.y;
  const SDL_Rect whole{0, 0, target_->w, target_->h};
  return SDL_IntersectRect(&out, &whole, &out) == SDL_TRUE;
}

bool SceneRenderer::InClip(const SDL_Rect& d) const { return clip_.w <= 0 || clip_.h <= 0 || Meets(d, clip_); }

bool SceneRenderer::FillOpaque(const SDL_Rect& d, Color c) {
  SDL_Surface* s = target_;
  if (!s || s->format->BytesPerPixel != 4 || SDL_MUSTLOCK(s)) return false;
  SDL_Rect r;
  if (!OnTarget(d, r)) return true;
  // The pixel SDL's fill would write; plain stores (SDL's fill streams past the cache, and what
  // is drawn over the fill next then reads it back from memory).
  const uint32_t pixel = SDL_MapRGBA(s->format, Byte(c.r), Byte(c.g), Byte(c.b), 0xFF);
  SDL_RenderFlush(r_);  // what SDL was asked to draw before lies under it
  for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(Row(s, y) + r.x, r.w, pixel);
  return true;
}

bool SceneRenderer::MakeTexture(SDL_Surface* s, Tex& out) {
  if (!s) return false;
  out.tex = SDL_CreateTextureFromSurface(r_, s);
  out.w = s->w;
  out.h = s->h;
  out.used = frame_;
  out.serial = ++serial_;
  SDL_FreeSurface(s);
  if (!out.tex) return false;
  SDL_SetTextureBlendMode(out.tex, SDL_BLENDMODE_BLEND);
  ++stats_.rasterised;
  return true;
}

SceneRenderer::Tex* SceneRenderer::CornerTexture(int r, uint32_t rgb) {
  uint64_t key = Key().Add(int64_t{1}).Add(int64_t{r}).Add(int64_t{rgb}).h;
  if (Tex* found = Cached(shapes_, kShapes, key)) return found;
  SDL_Surface* s = NewSurface(2 * r, 2 * r);
  if (!s) return nullptr;
  for (int y = 0; y < 2 * r; ++y) {
    uint32_t* row = Row(s, y);
    for (int x = 0; x < 2 * r; ++x) row[x] = Argb(Coverage(Length(x + 0.5f - r, y + 0.5f - r) - r), rgb);
  }
  Tex t;
  if (!MakeTexture(s, t)) return nullptr;
  return &(shapes_[key] = t);
}

// A rounded rect of one colour and opacity (0xRRGGBBAA), baked into its pixels; with a stroke,
// only the band that wide inside its edge (its inner corners rounded to match).
SceneRenderer::Tex* SceneRenderer::PanelTexture(int w, int h, int r, uint32_t rgba, Turn turn, int stroke) {
  uint64_t key = Key()
                     .Add(int64_t{2})
                     .Add(int64_t{stroke})
                     .Add(int64_t{w})
                     .Add(int64_t{h})
                     .Add(int64_t{r})
                     .Add(int64_t{rgba})
                     .Add(int64_t{turn.quarterDegrees})
                     .Add(int64_t{turn.flip})
                     .h;
  if (Tex* found = Cached(shapes_, kShapes, key)) return found;
  SDL_Surface* s = NewSurface(w, h);
  if (!s) return nullptr;
  uint32_t rgb = rgba >> 8;
  float alpha = static_cast<float>(rgba & 0xFF) / 255.0f;
  uint32_t full = Argb(alpha, rgb);
  const float inner_r = static_cast<float>(std::max(r - stroke, 0));
  for (int y = 0; y < h; ++y) {
    uint32_t* row = Row(s, y);
    bool band = stroke == 0 && y >= r && y < h - r;  // rows between the corners are full across
    for (int x = 0; x < w; ++x) {
      if (band || (stroke == 0 && x >= r && x < w - r)) {
        row[x] = full;
        continue;
      }
      float px = x + 0.5f, py = y + 0.5f;
      float cover = Coverage(RoundedBox(px, py, w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f, static_cast<float>(r)));
      if (stroke > 0)
        cover = std::max(0.0f, cover - Coverage(RoundedBox(px, py, w / 2.0f, h / 2.0f, w / 2.0f - stroke,
                                                           h / 2.0f - stroke, inner_r)));
      row[x] = Argb(cover * alpha, rgb);
    }
  }
  if (!turn.none()) s = TurnSurface(s, turn.quarterDegrees, turn.flip);
  Tex t;
  t.baked = true;
  if (!MakeTexture(s, t)) return nullptr;
  t.baked = true;
  t.flat = r == 0 && stroke == 0 && turn.none() && (full >> 24) < 0xFF;
  t.argb = full;
  return &(shapes_[key] = t);
}

// ---------------------------------------------------------------- pictures

SceneRenderer::Tex* SceneRenderer::SilhouetteTexture(int w, int h, Turn turn, int& upright_w, int& upright_h) {
  upright_w = w;
  upright_h = h;
  uint64_t key =
      Key().Add(int64_t{3}).Add(int64_t{w}).Add(int64_t{h}).Add(int64_t{turn.quarterDegrees}).Add(int64_t{turn.flip}).h;
  if (Tex* found = Cached(shapes_, kShapes, key)) return found;
  SDL_Surface* s = NewSurface(w, h);
  if (!s) return nullptr;
  float m = static_cast<float>(std::min(w, h));
  float cx = w / 2.0f, head_y = h * 0.40f, head_r = m * 0.17f;
  float body_y = h * 0.40f + m * 0.56f, body_rx = m * 0.34f, body_ry = m * 0.34f;
  const uint32_t back = 0xEDE3DE, figure = 0xC9B8B1;
  for (int y = 0; y < h; ++y) {
    uint32_t* row = Row(s, y);
    for (int x = 0; x < w; ++x) {
      float px = x + 0.5f, py = y + 0.5f;
      float frame = Coverage(RoundedBox(px, py, w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f, m * 0.08f));
      float head = Coverage(Length(px - cx, py - head_y) - head_r);
      float ex = (px - cx) / body_rx, ey = (py - body_y) / body_ry;
      float body = Coverage((std::sqrt(ex * ex + ey * ey) - 1) * std::min(body_rx, body_ry));
      row[x] = Argb(frame, Mix(back, figure, std::max(head, body)));
    }
  }
  if (!turn.none()) s = TurnSurface(s, turn.quarterDegrees, turn.flip);
  Tex t;
  if (!MakeTexture(s, t)) return nullptr;
  return &(shapes_[key] = t);
}

SceneRenderer::Tex* SceneRenderer::Rasterise(const SpriteAsset* sprite, int qw, int qh, bool stretch, Turn turn,
                                             int& upright_w, int& upright_h, bool& failed) {
  failed = false;
  uint64_t key = Key()
                     .Add(sprite)
                     .Add(int64_t{qw})
                     .Add(int64_t{qh})
                     .Add(int64_t{stretch})
                     .Add(int64_t{turn.quarterDegrees})
                     .Add(int64_t{turn.flip})
                     .h;
  if (PictureEntry* found = Cached(pictures_, kPictures, key); found && found->sprite == sprite) {
    upright_w = found->uw;
    upright_h = found->uh;
    return &found->t;
  }
  // Turned copies start from the upright picture, kept for a while so that each turn of a
  // turning picture costs a turn, not a rasterisation.
  uint64_t upright_key = Key().Add(sprite).Add(int64_t{qw}).Add(int64_t{qh}).Add(int64_t{stretch}).h;
  if (!turn.none()) {
    auto up = uprights_.find(upright_key);
    if (up != uprights_.end()) {
      SDL_Surface* s = SDL_DuplicateSurface(up->second.surface);
      PictureEntry e{{}, sprite, s ? s->w : 0, s ? s->h : 0};
      if (s) s = TurnSurface(s, turn.quarterDegrees, turn.flip);
      if (s && MakeTexture(s, e.t)) {
        SDL_SetTextureScaleMode(e.t.tex, SDL_ScaleModeLinear);
        up->second.used = frame_;
        upright_w = e.uw;
        upright_h = e.uh;
        return &(pictures_[key] = e).t;
      }
    }
  }
  std::string path = sprite->file.string();
  bool svg = sprite->file.extension() == ".svg";
  SDL_Surface* raw = nullptr;
  if (svg) {
    // Drawn at the size it is shown, so it stays crisp. What is plainly no SVG never reaches the
    // parser (SDL_image loses a little memory on a file without a picture in it).
    std::ifstream in(sprite->file, std::ios::binary | std::ios::ate);
    scratch_.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(scratch_.data(), static_cast<std::streamsize>(scratch_.size()));
    if (scratch_.find("<svg") == std::string::npos) {
      SDL_SetError("no <svg> element");
    } else if (SDL_RWops* rw = SDL_RWFromConstMem(scratch_.data(), static_cast<int>(scratch_.size()))) {
      raw = IMG_LoadSizedSVG_RW(rw, qw, qh);
      SDL_RWclose(rw);
    }
  } else {
    raw = IMG_Load(path.c_str());
  }
  if (!raw || raw->w <= 0 || raw->h <= 0) {
    if (raw) SDL_FreeSurface(raw);
    Report("그림 파일을 읽을 수 없어요: " + path + " (" + sprite->key + "): " + IMG_GetError());
    failed = true;
    return nullptr;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) {
    failed = true;
    return nullptr;
  }
  // The texture has the exact size it is drawn at: no scaling from frame to frame.
  int tw = qw, th = qh;
  if (!stretch) {
    float aspect = static_cast<float>(s->w) / static_cast<float>(s->h);
    tw = qw, th = static_cast<int>(std::lround(qw / aspect));
    if (th > qh) th = qh, tw = static_cast<int>(std::lround(qh * aspect));
    tw = std::max(tw, 1), th = std::max(th, 1);
  }
  if (s->w != tw || s->h != th) {
    SDL_Surface* scaled = NewSurface(tw, th);
    if (scaled && SDL_SoftStretchLinear(s, nullptr, scaled, nullptr) == 0) {
      SDL_FreeSurface(s);
      s = scaled;
    } else if (scaled) {
      SDL_FreeSurface(scaled);
    }
  }
  bool opaque = MakeOpaqueIfNearly(s);
  PictureEntry e{{}, sprite, s->w, s->h};
  if (!turn.none()) {
    if (uprights_.size() >= 16) {
      for (auto& [k, u] : uprights_) SDL_FreeSurface(u.surface);
      uprights_.clear();
    }
    if (SDL_Surface* copy = SDL_DuplicateSurface(s)) uprights_[upright_key] = {copy, frame_};
    s = TurnSurface(s, turn.quarterDegrees, turn.flip);
    opaque = false;
  }
  if (!MakeTexture(s, e.t)) {
    failed = true;
    return nullptr;
  }
  e.t.opaque = opaque;
  SDL_SetTextureScaleMode(e.t.tex, SDL_ScaleModeLinear);
  upright_w = e.uw;
  upright_h = e.uh;
  return &(pictures_[key] = e).t;
}

SceneRenderer::Tex* SceneRenderer::PictureTexture(const DrawItem& it, int w, int h, bool stretch, bool animating,
                                                  Turn turn, int& upright_w, int& upright_h) {
  auto quant = [&](int n) {
    if (!animating || n <= 32) return n;
    int step = n / 24;  // a size that keeps changing is drawn from a few sizes, each made once
    return (n + step - 1) / step * step;
  };
  int qw = std::min(quant(w), kMaxPixels), qh = std::min(quant(h), kMaxPixels);
  const SpriteAsset* sprite = it.sprite;
  auto known = missing_.empty() ? missing_.end() : missing_.find(sprite);  // none missing: no look-up
  if (known == missing_.end()) {
    bool failed = sprite->file.empty();
    if (!failed) {
      if (Tex* t = Rasterise(sprite, qw, qh, stretch, turn, upright_w, upright_h, failed)) return t;
    } else {
      Report("그림 파일이 없어요: images/" + sprite->key + ".svg (" + sprite->key + ")");
    }
    // From now on the fallback picture stands in when there is one, else a neutral silhouette.
    const SpriteAsset* instead = nullptr;
    if (!it.fallback.empty()) {
      Sprite fb = engine_->resources().LoadSprite(std::string(it.fallback));
      if (fb && !fb->file.empty() && fb.get() != sprite) instead = fb.get();
    }
    known = missing_.emplace(sprite, instead).first;
  }
  if (known->second) {
    bool failed = false;
    if (Tex* t = Rasterise(known->second, qw, qh, stretch, turn, upright_w, upright_h, failed)) return t;
    if (failed) known->second = nullptr;
  }
  return SilhouetteTexture(std::min(w, kMaxPixels), std::min(h, kMaxPixels), turn, upright_w, upright_h);
}

void SceneRenderer::DrawPicture(const DrawItem& it, const ScreenMap& map) {
  Vec2 ps = PixelScale(it.frame, map);
  float W = it.size.x * ps.x, H = it.size.y * ps.y;
  if (W < 1 || H < 1 || !it.sprite) return;
  int w = static_cast<int>(std::ceil(W - 0.01f)), h = static_cast<int>(std::ceil(H - 0.01f));
  Track& tr = TrackOf(it, W, H);
  bool animating = frame_ - tr.sized < 30;
  Turn turn = TurnFor(it, ToScreen(it.frame, it.min, it.size, map), tr);
  int upright_w = 0, upright_h = 0;
  Tex* t = PictureTexture(it, w, h, !it.preserveAspect, animating, turn, upright_w, upright_h);
  if (!t || t->w <= 0 || t->h <= 0 || upright_w <= 0 || upright_h <= 0) return;
  Vec2 mn = it.min, sz = it.size;
  if (it.preserveAspect) {
    // The picture keeps its proportions inside the rect, centred.
    float aspect = static_cast<float>(upright_w) / static_cast<float>(upright_h);
    float fw = W, fh = W / aspect;
    if (fh > H) fh = H, fw = H * aspect;
    mn.x += (W - fw) / 2 / ps.x;
    mn.y += (H - fh) / 2 / ps.y;
    sz = {fw / ps.x, fh / ps.y};
  }
  ScreenQuad q = ToScreen(it.frame, mn, sz, map);
  if (turn.none())
    Blit(*t, q, it.color);
  else
    BlitTurned(*t, upright_w, q, it.color);
}

// ---------------------------------------------------------------- text

SceneRenderer::TextEntry* SceneRenderer::TextTexture(std::string_view text, std::string_view comp, int px, bool bold,
                                                     int wrap, uint8_t column, float spacing, uint32_t rgba,
                                                     Turn turn) {
  int64_t spacing_key = std::lround(spacing * 1000);
  uint64_t key = Key()
                     .Add(text)
                     .Add(comp)
                     .Add(int64_t{px})
                     .Add(int64_t{bold})
                     .Add(int64_t{wrap})
                     .Add(int64_t{column})
                     .Add(spacing_key)
                     .Add(int64_t{rgba})
                     .Add(int64_t{turn.quarterDegrees})
                     .Add(int64_t{turn.flip})
                     .h;
  if (TextEntry* found = Cached(texts_, kTexts, key)) {
    TextEntry& e = *found;
    if (e.px == px && e.bold == bold && e.wrap == wrap && e.column == column && e.spacing == spacing &&
        e.rgba == rgba && e.turn.quarterDegrees == turn.quarterDegrees && e.turn.flip == turn.flip &&
        e.text.size() == text.size() + comp.size() && std::string_view(e.text).substr(0, text.size()) == text &&
        std::string_view(e.text).substr(text.size()) == comp)
      return &e;
    SDL_DestroyTexture(e.t.tex);
    texts_.erase(key);
    Forget();
  }
  TTF_Font* font = Font(px, bold);
  if (!font) return nullptr;
  TextEntry e;
  e.text.reserve(text.size() + comp.size());
  e.text.append(text);
  e.text.append(comp);
  e.px = px, e.wrap = wrap, e.bold = bold, e.column = column, e.spacing = spacing, e.rgba = rgba, e.turn = turn;
  lines_.clear();
  LayoutText(e.text, px, bold, wrap, lines_);
  int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * spacing)));
  e.fontHeight = TTF_FontHeight(font);
  float widest = 1;
  for (auto& l : lines_) widest = std::max(widest, l.width);
  int bw = std::min(static_cast<int>(std::ceil(widest)), kMaxPixels);
  int bh = std::min(static_cast<int>(lines_.size() - 1) * skip + e.fontHeight, kMaxPixels);
  SDL_Surface* block = NewSurface(bw, std::max(bh, 1));
  if (!block) return nullptr;
  TextAlign along = column == 0 ? TextAlign::UpperLeft : column == 1 ? TextAlign::UpperCenter : TextAlign::UpperRight;
  SDL_Color fg{static_cast<Uint8>(rgba >> 24), static_cast<Uint8>(rgba >> 16), static_cast<Uint8>(rgba >> 8), 255};
  // A tinted texture is white and opaque: its colour and opacity are applied as it is drawn.
  float alpha = rgba == kTinted ? 1.0f : static_cast<float>(rgba & 0xFF) / 255.0f;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const TextLine& l = lines_[i];
    float x = std::round(AlignLine(l.width, static_cast<float>(bw), along));
    if (i + 1 == lines_.size()) {
      e.lastLineEnd = x + l.width;
      e.lastLineTop = static_cast<float>(static_cast<int>(i) * skip);
    }
    if (l.length == 0) continue;
    line_.assign(e.text, l.begin, l.length);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, line_.c_str(), fg);
    if (!s) continue;
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    SDL_Rect dst{static_cast<int>(x), static_cast<int>(i) * skip, s->w, s->h};
    SDL_BlitSurface(s, nullptr, block, &dst);
    SDL_FreeSurface(s);
  }
  if (alpha < 1) {
    for (int y = 0; y < block->h; ++y) {
      uint32_t* row = Row(block, y);
      for (int x = 0; x < block->w; ++x)
        row[x] = (row[x] & 0xFFFFFF) | (static_cast<uint32_t>(std::lround((row[x] >> 24) * alpha)) << 24);
    }
  }
  e.uw = block->w, e.uh = block->h;
  if (!turn.none()) block = TurnSurface(block, turn.quarterDegrees, turn.flip);
  if (!MakeTexture(block, e.t)) return nullptr;
  e.t.baked = rgba != kTinted;
  return &(texts_[key] = std::move(e));
}

SceneRenderer::TextFit SceneRenderer::FitText(const DrawItem& it, const ScreenMap& map) { return Fit(it, map, true); }

SceneRenderer::TextFit SceneRenderer::Fit(const DrawItem& it, const ScreenMap& map, bool with_block) {
  TextFit fit;
  Vec2 ps = PixelScale(it.frame, map);
  if (ps.x <= 0 || ps.y <= 0) return fit;
  float k = ps.y;  // texture pixels per unit of the object's space
  int px = static_cast<int>(std::lround(it.fontSize * k));
  if (px < 2) return fit;
  px = std::min(px, 512);
  fit.rect = {it.size.x * k, it.size.y * k};
  // The line width follows the font's pixel size, not the exact scale: a label that grows and
  // shrinks is laid out (and rasterised) once per pixel size it passes through.
  const float rounding = static_cast<float>(px) / static_cast<float>(std::max(it.fontSize, 1));
  float fitted = it.size.x * rounding;
  fit.wrap = it.wrap ? std::max(1, static_cast<int>(std::floor(fitted + 0.01f))) : 0;
  fit.room = {fitted, it.size.y * rounding};
  auto block = [&](int size) {
    lines_.clear();
    whole_.assign(it.text);
    whole_.append(it.composition);
    LayoutText(whole_, size, it.bold, fit.wrap, lines_);
    TTF_Font* font = Font(size, it.bold);
    if (!font || lines_.empty()) return TextBlock{};
    int skip = std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(font) * it.lineSpacing)));
    float widest = 1;
    for (auto& l : lines_) widest = std::max(widest, l.width);
    return TextBlock{
        {std::ceil(widest), static_cast<float>(static_cast<int>(lines_.size() - 1) * skip + TTF_FontHeight(font))},
        lines_.size()};
  };
  fit.px = px;
  if (it.textScale > 1 && !(it.text.empty() && it.composition.empty())) {
    const int largest =
        std::min(512, static_cast<int>(std::lround(static_cast<float>(it.fontSize) * it.textScale * k)));
    uint64_t key = Key()
                       .Add(it.text)
                       .Add(it.composition)
                       .Add(int64_t{px})
                       .Add(int64_t{largest})
                       .Add(int64_t{it.bold})
                       .Add(int64_t{fit.wrap})
                       .Add(std::lround(it.lineSpacing * 1000))
                       .Add(std::lround(fit.rect.x * 4))
                       .Add(std::lround(fit.rect.y * 4))
                       .h;
    if (auto found = fits_.find(key); found != fits_.end()) {
      fit.px = found->second;
    } else {
      if (fits_.size() > 4096) fits_.clear();
      fit.px = FitTextSize(px, largest, fit.room, block);
      fits_.emplace(key, fit.px);
    }
  }
  if (with_block) fit.block = block(fit.px).size;
  return fit;
}

void SceneRenderer::DrawText(const DrawItem& it, const ScreenMap& map) {
  TextFit fit = Fit(it, map, false);
  if (fit.px == 0) return;
  const int px = fit.px, wrap = fit.wrap;
  const Vec2 rect = fit.rect;
  const float k = PixelScale(it.frame, map).y;
  uint8_t column = static_cast<uint8_t>(static_cast<int>(it.align) % 3);
  // The colour goes into the text's pixels, unless it keeps changing (a fade): then one white
  // texture is tinted as it changes.
  Track& tr = TrackOf(it, rect.x, rect.y);
  uint32_t rgba = frame_ - tr.coloured < 30 ? kTinted : Rgba(it.color);
  Turn turn = TurnFor(it, ToScreen(it.frame, it.min, it.size, map), tr);
  TextEntry* e = nullptr;
  if (!it.text.empty() || !it.composition.empty())
    e = TextTexture(it.text, it.composition, px, it.bold, wrap, column, it.lineSpacing, rgba, turn);
  Vec2 block{0, 0};
  if (e)
    block = {static_cast<float>(e->uw), static_cast<float>(e->uh)};
  else if (TTF_Font* f = Font(px, it.bold))
    block = {0, static_cast<float>(TTF_FontHeight(f))};
  Vec2 off = AlignBlock(block, rect, it.align);
  off = {std::round(off.x), std::round(off.y)};
  float top = it.min.y + it.size.y - off.y / k;
  if (e) {
    Vec2 mn{it.min.x + off.x / k, top - block.y / k};
    ScreenQuad q = ToScreen(it.frame, mn, {block.x / k, block.y / k}, map);
    if (turn.none())
      Blit(e->t, q, it.color, true);
    else
      BlitTurned(e->t, e->uw, q, it.color);
  }
  bool composing = e && !it.composition.empty();
  if (!composing && !it.caret) return;
  TTF_Font* font = Font(px, it.bold);
  TextLaidOut at{rect,
                 off,
                 e ? e->lastLineEnd : 0,
                 e ? e->lastLineTop : 0,
                 static_cast<float>(e ? e->fontHeight : block.y),
                 font ? static_cast<float>(TTF_FontAscent(font)) : 0,
                 k,
                 px};
  if (composing && font) {
    // The input method's pending text is underlined until it is committed.
    int width = 0;
    std::string pending(it.composition);
    TTF_SizeUTF8(font, pending.c_str(), &width, nullptr);
    TextMark line = UnderlineMark(it, at, static_cast<float>(width), map);
    FillQuad(line.quad, line.color, 0, true, TurnOf(line.quad));
  }
  if (it.caret) {
    TextMark caret = CaretMark(it, at, map);
    FillQuad(caret.quad, caret.color, 0, true, TurnOf(caret.quad));
  }
}

// ---------------------------------------------------------------- cache upkeep

namespace {
template <typename Map, typename Get>
void DropIf(Map& map, Get get, const std::function<bool(int64_t)>& drop, int64_t& evicted) {
  for (auto it = map.begin(); it != map.end();) {
    auto [tex, used] = get(it->second);
    if (drop(used)) {
      if (tex) SDL_DestroyTexture(tex);
      ++evicted;
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}
}  // namespace

void SceneRenderer::Evict(bool all) {
  auto pic = [](PictureEntry& e) { return std::tie(e.t.tex, e.t.used); };
  auto txt = [](TextEntry& e) { return std::tie(e.t.tex, e.t.used); };
  auto shp = [](Tex& t) { return std::tie(t.tex, t.used); };
  int64_t keep_from = all ? INT64_MAX : frame_ - kKeepFrames;
  auto stale = [&](int64_t used) { return used < keep_from; };
  DropIf(pictures_, pic, stale, stats_.evicted);
  DropIf(texts_, txt, stale, stats_.evicted);
  DropIf(shapes_, shp, stale, stats_.evicted);
  DropIf(stretched_, shp, stale, stats_.evicted);
  if (all) {
    tracks_.clear();
    missing_.clear();
  }
  std::fill(std::begin(track_slots_), std::end(track_slots_), TrackSlot{});  // tracks may go below
  for (auto it = uprights_.begin(); it != uprights_.end();) {
    if (stale(it->second.used)) {
      SDL_FreeSurface(it->second.surface);
      it = uprights_.erase(it);
    } else {
      ++it;
    }
  }
  auto total = [&] {
    std::size_t b = 0;
    for (auto& [k, e] : pictures_) b += static_cast<std::size_t>(e.t.w) * e.t.h * 4;
    for (auto& [k, e] : texts_) b += static_cast<std::size_t>(e.t.w) * e.t.h * 4;
    for (auto& [k, t] : shapes_) b += static_cast<std::size_t>(t.w) * t.h * 4;
    for (auto& [k, t] : stretched_) b += static_cast<std::size_t>(t.w) * t.h * 4;
    return b;
  };
  // Over the budget: the least recently used go first, never what this frame drew.
  std::size_t bytes = total();
  if (bytes > kBudget) {
    std::vector<int64_t> ages;
    for (auto& [k, e] : pictures_) ages.push_back(e.t.used);
    for (auto& [k, e] : texts_) ages.push_back(e.t.used);
    std::sort(ages.begin(), ages.end());
    for (int64_t age : ages) {
      if (bytes <= kBudget * 3 / 4 || age >= frame_) break;
      auto same = [age](int64_t used) { return used == age; };
      DropIf(pictures_, pic, same, stats_.evicted);
      DropIf(texts_, txt, same, stats_.evicted);
      bytes = total();
    }
  }
  // Every item on screen was measured this frame: the tracks of objects not seen lately go.
  for (auto it = tracks_.begin(); it != tracks_.end();)
    it = frame_ - it->second.seen > kSettleFrames ? tracks_.erase(it) : std::next(it);
  stats_.textureBytes = bytes;
  stats_.textures = pictures_.size() + texts_.size() + shapes_.size();
  Forget();
}

// ---------------------------------------------------------------- offscreen frames

OffscreenFrame::OffscreenFrame(int width, int height) : w_(width), h_(height) {
  if (TTF_Init() != 0) return;
  ttf_ = true;
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) return;
  sdl_ = SDL_CreateSoftwareRenderer(surface_);
  if (!sdl_) return;
  scene_ = std::make_unique<SceneRenderer>(sdl_);
  scene_->SetTarget(surface_);
}

OffscreenFrame::~OffscreenFrame() {
  scene_.reset();  // before the renderer it draws with
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (surface_) SDL_FreeSurface(surface_);
  if (ttf_) TTF_Quit();
}

bool OffscreenFrame::Ready(Engine& engine, std::string& error) {
  if (!scene_) {
    error = std::string("cannot draw offscreen: ") + SDL_GetError();
    return false;
  }
  if (!ready_) {
    if (!scene_->Init(engine.resources(), error)) return false;
    ready_ = true;
  }
  return true;
}

bool OffscreenFrame::Render(Engine& engine, std::string& error) {
  if (!Ready(engine, error)) return false;
  int old_w = engine.ScreenWidth(), old_h = engine.ScreenHeight();
  SDL_Rect box = DesignBox(w_, h_);
  SDL_RenderSetViewport(sdl_, &box);
  engine.SetScreen(box.w, box.h);
  scene_->Draw(engine, DrawOptions{}, true);
  SDL_RenderFlush(sdl_);
  engine.SetScreen(old_w, old_h);
  return true;
}

bool OffscreenFrame::RenderItems(Engine& engine, const std::vector<DrawItem>& items, std::string& error) {
  if (!Ready(engine, error)) return false;
  scene_->DrawItems(engine, items);
  SDL_RenderFlush(sdl_);
  return true;
}

bool OffscreenFrame::Redraw(Engine& engine, const DrawOptions& options, bool whole) {
  if (!scene_ || !ready_) return false;
  int old_w = engine.ScreenWidth(), old_h = engine.ScreenHeight();
  SDL_Rect box = DesignBox(w_, h_);
  SDL_RenderSetViewport(sdl_, &box);
  engine.SetScreen(box.w, box.h);
  bool drew = scene_->Draw(engine, options, whole);
  SDL_RenderFlush(sdl_);
  engine.SetScreen(old_w, old_h);
  return drew;
}

bool OffscreenFrame::DrawAgainWhole(Engine& engine, const DrawOptions& options) {
  if (!scene_ || !ready_) return false;
  int old_w = engine.ScreenWidth(), old_h = engine.ScreenHeight();
  SDL_Rect box = DesignBox(w_, h_);
  SDL_RenderSetViewport(sdl_, &box);
  engine.SetScreen(box.w, box.h);
  scene_->DrawAgainWhole(engine, options);
  SDL_RenderFlush(sdl_);
  engine.SetScreen(old_w, old_h);
  return true;
}

bool OffscreenFrame::SavePng(const std::string& file, std::string& error) const {
  if (!surface_) {
    error = "nothing drawn";
    return false;
  }
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    error = "cannot write " + file + ": " + IMG_GetError();
    return false;
  }
  return true;
}

uint32_t OffscreenFrame::Pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  return Row(surface_, y)[x] & 0xFFFFFF;
}

}  // namespace lumi
