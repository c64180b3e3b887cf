#include "app/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/ad_sdk.h"
#include "app/engine.h"
#include "app/utf8.h"

namespace lumi {

const char* const kBannerText = "테스트 광고";
const char* const kInterstitialText = "테스트 전면 광고";

namespace {

constexpr float kPressedScale = 0.96f;
constexpr float kPressedShade = 0.85f;
constexpr float kInputInset = 16;  // canvas units between a text field's edge and its text
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
Color Clamped(Color c) { return {Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)}; }

// A frame scaled by s about a canvas point.
WorldFrame ScaledAbout(WorldFrame f, Vec2 c, float s) {
  f.a *= s, f.b *= s, f.c *= s, f.d *= s;
  f.tx = c.x + (f.tx - c.x) * s;
  f.ty = c.y + (f.ty - c.y) * s;
  return f;
}

// An axis-aligned frame for overlays: centre and size in canvas units.
WorldFrame Box(Vec2 centre, Vec2 size, float degrees = 0) {
  WorldFrame f;
  float r = degrees / kRadToDeg, cs = std::cos(r), sn = std::sin(r);
  f.a = cs, f.b = -sn, f.c = sn, f.d = cs;
  f.tx = centre.x, f.ty = centre.y;
  f.size = size;
  f.pivot = {0.5f, 0.5f};
  return f;
}

Color Hex(uint32_t rgb, float a = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, a};
}

struct Mixer {
  uint64_t h = 1469598103934665603ull;
  // One multiply a value rather than one a byte: signatures are made for every item every frame.
  void W(uint64_t v) { h = MixWord(h, v); }
  void F(float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    W(b);
  }
  void I(int64_t v) { W(static_cast<uint64_t>(v)); }
  void P(const void* p) { W(reinterpret_cast<uintptr_t>(p)); }
  void S(std::string_view s) { h = MixText(h, s); }
};

void Sign(Mixer& m, const DrawItem& it) {
  m.I(static_cast<int>(it.kind));
  const WorldFrame& f = it.frame;
  for (float v : {f.a, f.b, f.c, f.d, f.tx, f.ty, it.min.x, it.min.y, it.size.x, it.size.y, it.color.r, it.color.g,
                  it.color.b, it.color.a, it.radius, it.stroke, it.lineSpacing})
    m.F(v);
  m.P(it.sprite);
  m.S(it.fallback);
  m.I(it.preserveAspect | (it.bold << 1) | (it.wrap << 2) | (it.caret << 3) | (static_cast<int>(it.role) << 4) |
      (static_cast<int>(it.align) << 8) | (static_cast<int64_t>(it.fontSize) << 16));
  m.S(it.text);
  m.S(it.composition);
  if (it.textScale != 1) m.F(it.textScale);
}

// Whether a rect of an object's space lies entirely outside the canvas (grown by `margin`).
bool OffCanvas(const WorldFrame& f, Vec2 mn, Vec2 sz, Vec2 canvas, float margin) {
  Vec2 corners[4] = {f.ToCanvas(mn), f.ToCanvas({mn.x + sz.x, mn.y}), f.ToCanvas({mn.x, mn.y + sz.y}),
                     f.ToCanvas({mn.x + sz.x, mn.y + sz.y})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (auto& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return x1 < -margin || y1 < -margin || x0 > canvas.x + margin || y0 > canvas.y + margin;
}

struct Collector {
  Engine& engine;
  const DrawOptions& options;
  std::vector<DrawItem>& out;
  Vec2 canvas;
  const GameObject* pressed;
  Mixer sig;

  void Emit(DrawItem& it, float margin = 0) {
    if (it.color.a <= 0.002f) return;
    if (it.kind == DrawKind::Text) it.textScale = engine.textScale();
    if (OffCanvas(it.frame, it.min, it.size, canvas, margin)) return;
    Mixer m;
    Sign(m, it);
    it.signature = m.h;
    sig.W(m.h);
    out.push_back(it);
  }

  // `parent` is the frame of the object's parent (null for a root).
  void Visit(const GameObject& o, const WorldFrame* parent, bool in_pressed, Vec2 pressed_centre) {
    if (!o.activeSelf() || o.destroyed()) return;
    const WorldFrame own = parent ? ComputeWorldFrame(o, *parent) : ComputeWorldFrame(o);
    WorldFrame f = own;
    if (&o == pressed) {
      in_pressed = true;
      Vec2 m = f.Min();
      pressed_centre = f.ToCanvas({m.x + f.size.x / 2, m.y + f.size.y / 2});
    }
    if (in_pressed) f = ScaledAbout(f, pressed_centre, kPressedScale);

    if (o.image && o.image->enabled) {
      DrawItem it;
      it.object = &o;
      it.frame = f;
      it.min = f.Min();
      it.size = f.size;
      it.color = Clamped(o.image->color);
      if (in_pressed) it.color.r *= kPressedShade, it.color.g *= kPressedShade, it.color.b *= kPressedShade;
      // An image that has lost its picture (a partner without a portrait) shows its fallback.
      const SpriteAsset* shown = o.image->sprite ? o.image->sprite.get() : nullptr;
      if (!shown && !o.image->fallback.empty()) shown = engine.resources().LoadSprite(o.image->fallback).get();
      if (shown) {
        it.kind = DrawKind::Picture;
        it.sprite = shown;
        it.fallback = o.image->fallback;
        it.preserveAspect = o.image->preserveAspect;
      } else {
        it.kind = DrawKind::Panel;
        it.radius = o.image->cornerRadius;
      }
      Emit(it);
    }

    // The children are read next, one after another: their memory is asked for all at once (the
    // walk after a frame's sleep waits mostly for the first read of each object).
    for (const auto& child : o.children()) {
      const char* at = reinterpret_cast<const char*>(child.get());
      for (std::size_t off = 0; off < sizeof(GameObject); off += 64) __builtin_prefetch(at + off);
    }

    Text(o, f);
    for (std::size_t i = 0; i < o.children().size(); ++i) Visit(*o.children()[i], &own, in_pressed, pressed_centre);
  }

  // The text item of an object: its label's or its field's.
  void Text(const GameObject& o, const WorldFrame& f) {
    if (!o.input && !(o.label && o.label->enabled && !o.label->text.empty())) return;
    static const Label kDefaultInputStyle{
        .text = {}, .color = {0.29f, 0.17f, 0.23f, 1}, .fontSize = 32, .alignment = TextAlign::MiddleLeft};
    const Label* style = o.label ? &*o.label : nullptr;
    DrawItem it;
    it.kind = DrawKind::Text;
    it.object = &o;
    it.frame = f;
    it.min = f.Min();
    it.size = f.size;
    if (o.input) {
      if (!style) style = &kDefaultInputStyle;
      it.min.x += kInputInset;
      it.size.x = std::max(0.0f, it.size.x - 2 * kInputInset);
      it.color = Clamped(style->color);
      if (o.input->text.empty() && o.input->composition.empty()) {
        it.role = TextRole::Placeholder;
        it.text = o.input->placeholder;
        it.color.a *= 0.45f;
      } else {
        it.role = TextRole::Input;
        it.text = o.input->text;
        it.composition = o.input->composition;
      }
      it.caret = &o == options.focused;
      if (it.text.empty() && it.composition.empty() && !it.caret) style = nullptr;
    } else if (!style || !style->enabled || style->text.empty()) {
      style = nullptr;
    } else {
      it.role = TextRole::Label;
      it.text = style->text;
      it.color = Clamped(style->color);
    }
    if (style) {
      it.fontSize = style->fontSize;
      it.align = style->alignment;
      it.bold = style->bold;
      it.wrap = style->wrap;
      it.lineSpacing = style->lineSpacing;
      // Text may run past its rect; keep it unless it is far off.
      Emit(it, std::max(it.size.y, it.size.x) + static_cast<float>(it.fontSize) * 4);
    }
  }

  void Panel(WorldFrame f, Color c, float radius) {
    DrawItem it;
    it.kind = DrawKind::Panel;
    it.frame = f;
    it.min = f.Min();
    it.size = f.size;
    it.color = c;
    it.radius = radius;
    Emit(it);
  }
  void Text(WorldFrame f, std::string_view text, int size, Color c, bool bold,
            TextAlign align = TextAlign::MiddleCenter) {
    DrawItem it;
    it.kind = DrawKind::Text;
    it.role = TextRole::Overlay;
    it.frame = f;
    it.min = f.Min();
    it.size = f.size;
    it.color = c;
    it.text = text;
    it.fontSize = size;
    it.bold = bold;
    it.align = align;
    Emit(it, f.size.y);
  }

  // The keyboard focus: a plum ring with a white edge just outside the focused button, drawn
  // over the scene (the ad and the notices stay on top), turned and scaled with the button, its
  // corners rounded as the button's are.
  void FocusRing(const GameObject* focus) {
    if (!focus || !focus->activeInHierarchy() || focus->destroyed()) return;
    WorldFrame f = ComputeWorldFrame(*focus);
    Vec2 mn = f.Min();
    const float corner = focus->image && !focus->image->sprite ? focus->image->cornerRadius : 0;
    auto ring = [&](float gap, float width, Color c) {
      const float out = gap + width;
      DrawItem it;
      it.kind = DrawKind::Panel;
      it.frame = f;
      it.min = {mn.x - out, mn.y - out};
      it.size = {f.size.x + 2 * out, f.size.y + 2 * out};
      it.color = c;
      it.radius = corner > 0 ? corner + out : 0;
      it.stroke = width;
      Emit(it);
    };
    ring(4, 14, Hex(0xFFFFFF, 0.95f));
    ring(7, 8, Hex(0x4A2C3A));
  }

  void Overlays() {
    AdService& ads = engine.ads();
    if (ads.BannerShown()) {
      Panel(Box({canvas.x / 2, kBannerHeight / 2}, {canvas.x, kBannerHeight}), Hex(0xFFFFFF), 0);
      Panel(Box({canvas.x / 2, kBannerHeight - 1}, {canvas.x, 2}), Hex(0xE6DAD4), 0);
      Panel(Box({64, kBannerHeight / 2}, {56, 32}), Hex(0xFFC94D), 6);
      Text(Box({64, kBannerHeight / 2}, {56, 32}), "AD", 20, Hex(0x4A2C3A), true);
      Text(Box({canvas.x / 2, kBannerHeight / 2}, {canvas.x - 240, kBannerHeight}), kBannerText, 32, Hex(0x75656B),
           false);
    }
    if (!options.toast.empty()) {
      constexpr float width = 600, inner = 552, size = 30;
      float lines = 0, run = 0;
      auto end_line = [&] {
        lines += std::max(1.0f, std::ceil(run / inner));
        run = 0;
      };
      for (auto [at, cp] : utf8::CodePoints(options.toast)) {
        if (cp.value == '\n')
          end_line();
        else if (cp.value < 0x80)
          run += size * 0.55f;
        else
          run += size;  // one wide character
      }
      end_line();
      float h = std::min(lines * size * 1.4f + 48, canvas.y - 320);
      float bottom = kBannerHeight + 40;
      Vec2 c{canvas.x / 2, bottom + h / 2};
      Panel(Box(c, {width, h}), Hex(0x4A2C3A, 0.92f), 24);
      Text(Box(c, {inner, h - 24}), options.toast, static_cast<int>(size), Hex(0xFFFFFF), false);
    }
    if (ads.InterstitialShowing()) {
      Vec2 c{canvas.x / 2, canvas.y / 2};
      Panel(Box(c, canvas), Hex(0xFFF6F0), 0);
      Panel(Box({c.x, c.y + 60}, {560, 560}), Hex(0x8CC8FF), 48);
      Panel(Box({c.x, c.y + 60}, {360, 360}), Hex(0xFFFFFF, 0.55f), 180);
      Text(Box({c.x, c.y + 60}, {520, 120}), kInterstitialText, 56, Hex(0x4A2C3A), true);
      Text(Box({c.x, c.y - 320}, {600, 80}), "오른쪽 위의 X를 누르면 닫혀요", 30, Hex(0x75656B), false);
      WorldFrame x = AdCloseFrame(canvas);
      Vec2 xc{x.tx, x.ty};
      Panel(x, Hex(0x4A2C3A, 0.85f), x.size.x / 2);
      Panel(Box(xc, {50, 8}, 45), Hex(0xFFFFFF), 0);
      Panel(Box(xc, {50, 8}, -45), Hex(0xFFFFFF), 0);
    }
  }
};

}  // namespace

uint64_t CollectDrawList(Engine& engine, const DrawOptions& options, std::vector<DrawItem>& out) {
  Collector c{engine, options, out, engine.CanvasSize(), engine.PressedObject(), {}};
  c.sig.F(c.canvas.x);
  c.sig.F(c.canvas.y);
  c.sig.I(engine.ScreenWidth());
  c.sig.I(engine.ScreenHeight());
  for (auto& r : engine.Roots()) c.Visit(*r, nullptr, false, {});
  for (auto& r : engine.PersistentRoots()) c.Visit(*r, nullptr, false, {});
  c.FocusRing(engine.KeyboardFocus());
  if (options.overlays) c.Overlays();
  return c.sig.h;
}

uint64_t ItemSignature(const DrawItem& item) {
  Mixer m;
  Sign(m, item);
  return m.h;
}

ScreenMap ScreenMapOf(const Engine& engine) {
  return {engine.CanvasScale(), static_cast<float>(engine.ScreenHeight())};
}

Vec2 PixelScale(const WorldFrame& f, const ScreenMap& map) {
  // Not turned (most objects): the hypotenuses are the scales themselves (hypot(x, 0) = |x|).
  if (f.b == 0 && f.c == 0) return {std::fabs(f.a) * map.scale, std::fabs(f.d) * map.scale};
  return {std::hypot(f.a, f.c) * map.scale, std::hypot(f.b, f.d) * map.scale};
}

ScreenQuad ToScreen(const WorldFrame& f, Vec2 mn, Vec2 sz, const ScreenMap& map) {
  ScreenQuad q;
  Vec2 centre = map.ToScreen(f.ToCanvas({mn.x + sz.x / 2, mn.y + sz.y / 2}));
  q.cx = centre.x;
  q.cy = centre.y;
  // Not turned, x not mirrored (most objects): the same floats without hypot and atan2
  // (hypot(x, 0) = |x|, atan2(±0, x > 0) = ±0).
  const bool upright = f.b == 0 && f.c == 0 && f.a > 0;
  float sx = upright ? f.a : std::hypot(f.a, f.c), sy = upright ? std::fabs(f.d) : std::hypot(f.b, f.d);
  q.w = std::fabs(sz.x) * sx * map.scale;
  q.h = std::fabs(sz.y) * sy * map.scale;
  // The object's x axis on the canvas gives the turn; a y axis on the wrong side is a mirror.
  float turn = upright || sx <= 0 ? 0 : std::atan2(f.c, f.a);
  float det = f.a * f.d - f.b * f.c;
  q.angle = -turn * kRadToDeg;  // counter-clockwise on the canvas is clockwise in screen degrees
  if (std::fabs(q.angle) < 1e-4f) q.angle = 0;
  q.flipY = det < 0;
  q.flipX = false;
  return q;
}

// ---------------------------------------------------------------- text layout

namespace {

// The first space at or after an offset; remembered, so that a paragraph with few spaces is not
// searched again from every line.
struct SpaceFinder {
  std::string_view text;
  std::size_t from = 1, hit = 0;  // the first space at or after `from` is `hit` (npos: none)
  std::size_t Find(std::size_t scan) {
    if (scan < from || scan > hit) from = scan, hit = text.find(' ', scan);
    return hit;
  }
};

// Where a line that begins at `start` may end: after each word (at every space) or after each
// code point, found only as far as the search asks for them.
class LineEnds {
 public:
  LineEnds(std::string_view text, std::size_t start, std::size_t end, bool words, SpaceFinder& spaces)
      : text_(text), start_(start), end_(end), words_(words), spaces_(spaces) {}
  static constexpr std::size_t npos = std::string_view::npos;
  // The k-th possible end (0-based), or npos past the last.
  std::size_t At(std::size_t k) {
    while (k >= ends_.size() && !done_) Next();
    return k < ends_.size() ? ends_[k] : npos;
  }
  // The index of the last end at most `bytes` after the start (0 when none is).
  std::size_t Guess(std::size_t bytes) {
    std::size_t k = 0;
    while (At(k + 1) != npos && At(k + 1) - start_ <= bytes) ++k;
    return k;
  }

 private:
  void Next() {
    std::size_t from = ends_.empty() ? start_ : ends_.back();
    std::size_t e;
    if (words_) {
      std::size_t scan = ends_.empty() ? start_ : from + 1;
      std::size_t sp = spaces_.Find(scan);
      e = (sp == npos || sp > end_) ? end_ : sp;
    } else {
      e = from + utf8::DecodeAt(text_, from).length;
    }
    ends_.push_back(e);
    if (e >= end_) done_ = true;
  }

  std::string_view text_;
  std::size_t start_, end_;
  bool words_;
  SpaceFinder& spaces_;
  bool done_ = false;
  std::vector<std::size_t> ends_;
};

// One line of a paragraph: the last possible end whose run is no wider than the line. Every run is
// taken to be at least as wide as its own beginning, so the search starts at the end that the
// width per byte of the lines before suggests and moves from there: two measurements when the
// guess is right, and a run far longer than a line is not measured whole (a beginning of it twice
// as long as the lines before that is already too wide answers for it).
struct LineFitter {
  std::string_view text;
  float max_width;
  TextMeasure& measure;
  std::size_t start = 0;
  float bytes_per_unit = 0;  // of the last line, 0 before the first

  bool Fits(std::size_t pos, float& w) {
    const std::size_t len = pos - start;
    std::size_t probe = std::max<std::size_t>(64, 2 * GuessBytes());
    while (len > probe) {
      std::size_t p = start + probe;
      for (int k = 0; k < 4 && p < pos && utf8::IsContinuation(text[p]); ++k) ++p;
      if (p >= pos || utf8::IsContinuation(text[p])) break;
      if (measure.Width(text.substr(start, p - start)) > max_width) return false;
      probe *= 2;
    }
    w = measure.Width(text.substr(start, len));
    return w <= max_width;
  }
  std::size_t GuessBytes() const { return static_cast<std::size_t>(max_width * bytes_per_unit); }

  // The index of the last end that fits and its width; -1 when none fits.
  std::ptrdiff_t Last(LineEnds& ends, float& width) {
    auto k = static_cast<std::ptrdiff_t>(bytes_per_unit > 0 ? ends.Guess(GuessBytes()) : 0);
    float w = 0;
    if (Fits(ends.At(static_cast<std::size_t>(k)), w)) {
      width = w;
      while (ends.At(static_cast<std::size_t>(k) + 1) != LineEnds::npos &&
             Fits(ends.At(static_cast<std::size_t>(k) + 1), w))
        ++k, width = w;
      return k;
    }
    while (--k >= 0)
      if (Fits(ends.At(static_cast<std::size_t>(k)), w)) {
        width = w;
        return k;
      }
    return -1;
  }
  void Learn(std::size_t line_end, float w) {
    if (w > 0 && line_end > start) bytes_per_unit = static_cast<float>(line_end - start) / w;
  }
};

}  // namespace

void BreakLines(std::string_view text, float max_width, TextMeasure& measure, std::vector<TextLine>& out) {
  auto push = [&](std::size_t b, std::size_t e, float w) {
    out.push_back({static_cast<uint32_t>(b), static_cast<uint32_t>(e - b), w});
  };
  LineFitter fitter{text, max_width, measure};
  SpaceFinder spaces{text};
  std::size_t para = 0;
  while (true) {
    std::size_t nl = text.find('\n', para);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (max_width <= 0 || para == end) {
      push(para, end, para == end ? 0 : measure.Width(text.substr(para, end - para)));
    } else {
      std::size_t& start = fitter.start;
      start = para;
      while (start < end) {
        LineEnds words(text, start, end, true, spaces);
        float fit_w = 0;
        std::ptrdiff_t k = fitter.Last(words, fit_w);
        std::size_t fit = k < 0 ? start : words.At(static_cast<std::size_t>(k));
        if (fit == end) {
          push(start, end, fit_w);
          break;
        }
        if (fit > start) {
          std::size_t trimmed = fit;
          while (trimmed > start && text[trimmed - 1] == ' ') --trimmed;
          // No word alone on a paragraph's last line: when one word is left over, the line's last
          // word goes down with it, if the two fit and the line keeps a word of its own.
          std::size_t rest = fit;
          while (rest < end && text[rest] == ' ') ++rest;
          std::size_t rest_sp = text.find(' ', rest);
          if (rest < end && (rest_sp == std::string_view::npos || rest_sp >= end)) {
            std::size_t last = text.rfind(' ', trimmed - 1);
            std::size_t keep = last;
            while (last != std::string_view::npos && keep > start && text[keep - 1] == ' ') --keep;
            if (last != std::string_view::npos && last > start && keep > start &&
                measure.Width(text.substr(last + 1, end - last - 1)) <= max_width) {
              trimmed = keep;
              fit = last + 1;
              fit_w = measure.Width(text.substr(start, trimmed - start));
            }
          }
          if (trimmed != fit) fit_w = measure.Width(text.substr(start, trimmed - start));
          push(start, trimmed, fit_w);
          fitter.Learn(trimmed, fit_w);
          start = fit;
          while (start < end && text[start] == ' ') ++start;
          continue;
        }
        // A word wider than the line: as many characters as fit, at least one.
        LineEnds chars(text, start, end, false, spaces);
        float cut_w = 0;
        k = fitter.Last(chars, cut_w);
        if (k < 0) k = 0, cut_w = measure.Width(text.substr(start, chars.At(0) - start));
        std::size_t cut = chars.At(static_cast<std::size_t>(k));
        push(start, cut, cut_w);
        fitter.Learn(cut, cut_w);
        start = cut;
        while (start < end && text[start] == ' ') ++start;
      }
    }
    if (nl == std::string_view::npos) break;
    para = nl + 1;
  }
}

int FitTextSize(int smallest, int largest, Vec2 rect, const std::function<TextBlock(int)>& block) {
  if (largest <= smallest) return largest;
  const std::size_t lines = block(smallest).lines;
  // Half a pixel of slack for the rounding of a rect's edges to pixels.
  auto fits = [&](int px) {
    const TextBlock b = block(px);
    return b.lines <= lines && b.size.x <= rect.x + 0.5f && b.size.y <= rect.y + 0.5f;
  };
  for (int px = largest; px > smallest; --px)
    if (fits(px)) return px;
  return smallest;
}

float AlignLine(float line_w, float block_w, TextAlign a) {
  switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::MiddleLeft:
    case TextAlign::LowerLeft:
      return 0;
    case TextAlign::UpperRight:
    case TextAlign::MiddleRight:
    case TextAlign::LowerRight:
      return block_w - line_w;
    default:
      return (block_w - line_w) / 2;
  }
}

Vec2 AlignBlock(Vec2 block, Vec2 rect, TextAlign a) {
  Vec2 o{AlignLine(block.x, rect.x, a), 0};
  switch (a) {
    case TextAlign::UpperLeft:
    case TextAlign::UpperCenter:
    case TextAlign::UpperRight:
      o.y = 0;
      break;
    case TextAlign::LowerLeft:
    case TextAlign::LowerCenter:
    case TextAlign::LowerRight:
      o.y = rect.y - block.y;
      break;
    default:
      o.y = (rect.y - block.y) / 2;
  }
  return o;
}

// ---------------------------------------------------------------- overlays

WorldFrame AdCloseFrame(Vec2 canvas) { return Box({canvas.x - 76, canvas.y - 76}, {96, 96}); }

bool HitsAdClose(Engine& engine, Vec2 p) {
  if (!engine.ads().InterstitialShowing()) return false;
  WorldFrame f = AdCloseFrame(engine.CanvasSize());
  f.size = {f.size.x + 40, f.size.y + 40};  // a forgiving target
  return f.Contains(p);
}

uint64_t MixText(uint64_t h, std::string_view s) {
  h = MixWord(h, s.size());
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, sizeof w);
    h = MixWord(h, w);
  }
  if (i < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = MixWord(h, w);
  }
  return h;
}

uint64_t HashBytes(const void* data, std::size_t n, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace lumi
