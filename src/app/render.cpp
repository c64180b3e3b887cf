#include "app/render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/ad_sdk.h"
#include "app/engine.h"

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
  void Add(const void* p, std::size_t n) { h = HashBytes(p, n, h); }
  void F(float v) { Add(&v, sizeof v); }
  void I(int64_t v) { Add(&v, sizeof v); }
  void P(const void* p) { Add(&p, sizeof p); }
  void S(std::string_view s) {
    I(static_cast<int64_t>(s.size()));
    h = HashText(s, h);
  }
};

void Sign(Mixer& m, const DrawItem& it) {
  m.I(static_cast<int>(it.kind));
  const WorldFrame& f = it.frame;
  for (float v : {f.a, f.b, f.c, f.d, f.tx, f.ty, it.min.x, it.min.y, it.size.x, it.size.y, it.color.r, it.color.g,
                  it.color.b, it.color.a, it.radius, it.lineSpacing})
    m.F(v);
  m.P(it.sprite);
  m.S(it.fallback);
  m.I(it.preserveAspect | (it.bold << 1) | (it.wrap << 2) | (it.caret << 3) | (static_cast<int>(it.role) << 4) |
      (static_cast<int>(it.align) << 8) | (static_cast<int64_t>(it.fontSize) << 16));
  m.S(it.text);
  m.S(it.composition);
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
    if (OffCanvas(it.frame, it.min, it.size, canvas, margin)) return;
    Sign(sig, it);
    out.push_back(it);
  }

  void Visit(const GameObject& o, bool in_pressed, Vec2 pressed_centre) {
    if (!o.activeSelf() || o.destroyed()) return;
    WorldFrame f = ComputeWorldFrame(o);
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

    static const Label kDefaultInputStyle{.text = {}, .color = {0.29f, 0.17f, 0.23f, 1}, .fontSize = 32,
                                          .alignment = TextAlign::MiddleLeft};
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

    for (std::size_t i = 0; i < o.children().size(); ++i) Visit(*o.children()[i], in_pressed, pressed_centre);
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
  void Text(WorldFrame f, std::string_view text, int size, Color c, bool bold, TextAlign align = TextAlign::MiddleCenter) {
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
  // over the scene (the ad and the notices stay on top), turned and scaled with the button.
  void FocusRing(const GameObject* focus) {
    if (!focus || !focus->activeInHierarchy() || focus->destroyed()) return;
    WorldFrame f = ComputeWorldFrame(*focus);
    Vec2 mn = f.Min();
    auto ring = [&](float gap, float width, Color c) {
      float x0 = mn.x - gap - width, y0 = mn.y - gap - width;
      float w = f.size.x + 2 * (gap + width), h = f.size.y + 2 * (gap + width);
      const Vec2 strips[4][2] = {{{x0, y0}, {w, width}}, {{x0, y0 + h - width}, {w, width}},
                                 {{x0, y0 + width}, {width, h - 2 * width}},
                                 {{x0 + w - width, y0 + width}, {width, h - 2 * width}}};
      for (auto& s : strips) {
        DrawItem it;
        it.kind = DrawKind::Panel;
        it.frame = f;
        it.min = s[0];
        it.size = s[1];
        it.color = c;
        Emit(it);
      }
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
      Text(Box({canvas.x / 2, kBannerHeight / 2}, {canvas.x - 240, kBannerHeight}), kBannerText, 32,
           Hex(0x75656B), false);
    }
    if (!options.toast.empty()) {
      constexpr float width = 600, inner = 552, size = 30;
      float lines = 0, run = 0;
      auto end_line = [&] { lines += std::max(1.0f, std::ceil(run / inner)); run = 0; };
      for (std::size_t i = 0; i < options.toast.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(options.toast[i]);
        if (ch == '\n') end_line();
        else if (ch < 0x80) run += size * 0.55f;
        else if ((ch & 0xC0) == 0xC0) run += size;  // a lead byte: one wide character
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
  for (auto& r : engine.Roots()) c.Visit(*r, false, {});
  for (auto& r : engine.PersistentRoots()) c.Visit(*r, false, {});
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
  return {std::hypot(f.a, f.c) * map.scale, std::hypot(f.b, f.d) * map.scale};
}

ScreenQuad ToScreen(const WorldFrame& f, Vec2 mn, Vec2 sz, const ScreenMap& map) {
  ScreenQuad q;
  Vec2 centre = map.ToScreen(f.ToCanvas({mn.x + sz.x / 2, mn.y + sz.y / 2}));
  q.cx = centre.x;
  q.cy = centre.y;
  float sx = std::hypot(f.a, f.c), sy = std::hypot(f.b, f.d);
  q.w = std::fabs(sz.x) * sx * map.scale;
  q.h = std::fabs(sz.y) * sy * map.scale;
  // The object's x axis on the canvas gives the turn; a y axis on the wrong side is a mirror.
  float turn = sx > 0 ? std::atan2(f.c, f.a) : 0;
  float det = f.a * f.d - f.b * f.c;
  q.angle = -turn * kRadToDeg;  // counter-clockwise on the canvas is clockwise in screen degrees
  if (std::fabs(q.angle) < 1e-4f) q.angle = 0;
  q.flipY = det < 0;
  q.flipX = false;
  return q;
}

// ---------------------------------------------------------------- text layout

namespace {
std::size_t CodePointLength(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > s.size()) n = s.size() - i;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return k;
  return n;
}
}  // namespace

void BreakLines(std::string_view text, float max_width, TextMeasure& measure, std::vector<TextLine>& out) {
  auto push = [&](std::size_t b, std::size_t e, float w) {
    out.push_back({static_cast<uint32_t>(b), static_cast<uint32_t>(e - b), w});
  };
  std::size_t para = 0;
  while (true) {
    std::size_t nl = text.find('\n', para);
    std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    if (max_width <= 0 || para == end) {
      push(para, end, para == end ? 0 : measure.Width(text.substr(para, end - para)));
    } else {
      std::size_t start = para;
      while (start < end) {
        std::size_t fit = start, scan = start;
        float fit_w = 0;
        while (scan <= end) {
          std::size_t sp = text.find(' ', scan);
          std::size_t we = (sp == std::string_view::npos || sp > end) ? end : sp;
          float w = measure.Width(text.substr(start, we - start));
          if (w > max_width) break;
          fit = we;
          fit_w = w;
          if (we == end) break;
          scan = we + 1;
        }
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
          start = fit;
          while (start < end && text[start] == ' ') ++start;
          continue;
        }
        // A word wider than the line: as many characters as fit, at least one.
        std::size_t cut = start + CodePointLength(text, start);
        float cut_w = measure.Width(text.substr(start, cut - start));
        while (cut < end) {
          std::size_t next = cut + CodePointLength(text, cut);
          float w = measure.Width(text.substr(start, next - start));
          if (w > max_width) break;
          cut = next;
          cut_w = w;
        }
        push(start, cut, cut_w);
        start = cut;
        while (start < end && text[start] == ' ') ++start;
      }
    }
    if (nl == std::string_view::npos) break;
    para = nl + 1;
  }
}

float AlignLine(float line_w, float block_w, TextAlign a) {
  switch (a) {
    case TextAlign::UpperLeft: case TextAlign::MiddleLeft: case TextAlign::LowerLeft: return 0;
    case TextAlign::UpperRight: case TextAlign::MiddleRight: case TextAlign::LowerRight: return block_w - line_w;
    default: return (block_w - line_w) / 2;
  }
}

Vec2 AlignBlock(Vec2 block, Vec2 rect, TextAlign a) {
  Vec2 o{AlignLine(block.x, rect.x, a), 0};
  switch (a) {
    case TextAlign::UpperLeft: case TextAlign::UpperCenter: case TextAlign::UpperRight: o.y = 0; break;
    case TextAlign::LowerLeft: case TextAlign::LowerCenter: case TextAlign::LowerRight: o.y = rect.y - block.y; break;
    default: o.y = (rect.y - block.y) / 2;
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

uint64_t HashBytes(const void* data, std::size_t n, uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace lumi
