// What a frame shows, independent of how it is drawn: the visible parts of the scene tree in
// draw order as draw items in canvas units, the overlays of the ad service and the notices, the
// mapping of canvas units to screen pixels, and the line breaking of labels. The window draws
// these items with SDL; a web front-end draws the same items on a canvas; the terminal reads
// them to know what is on screen.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/object.h"

namespace lumi {

class Engine;

enum class DrawKind : uint8_t {
  Panel,    // a plain colour rect with rounded corners
  Picture,  // a sprite, tinted by the colour
  Text,     // a block of text laid out in a rect
};

enum class TextRole : uint8_t {
  Label,        // a label's text
  Input,        // the text (and pending composition) of a text field
  Placeholder,  // the placeholder of an empty text field
  Overlay,      // texts of the ad service and the notices
};

struct DrawItem {
  DrawKind kind = DrawKind::Panel;
  const GameObject* object = nullptr;  // null for overlays
  WorldFrame frame;                    // the object's rect on the canvas (pressed look applied)
  Vec2 min, size;                      // the drawn part of the rect, in the object's own space
  Color color;                         // clamped to [0, 1]; pressed look applied
  // Panel
  float radius = 0;  // canvas units
  float stroke = 0;  // the width of its outline alone, in canvas units (0: filled)
  // Picture
  const SpriteAsset* sprite = nullptr;
  std::string_view fallback;  // the picture's fallback key ("" for none)
  bool preserveAspect = true;
  // Text
  TextRole role = TextRole::Label;
  std::string_view text;         // for an input: its text
  std::string_view composition;  // for an input: the input method's pending text, drawn after it
  int fontSize = 32;
  TextAlign align = TextAlign::MiddleCenter;
  bool bold = false, wrap = true, caret = false;
  float lineSpacing = 1;
  // The larger-text setting: the text is drawn up to this many times fontSize, as large as its
  // rect holds (see FitTextSize); 1 draws it at fontSize.
  float textScale = 1;
  // What the item shows (its ItemSignature), filled in by CollectDrawList.
  uint64_t signature = 0;
};

struct DrawOptions {
  const GameObject* focused = nullptr;  // the text field that has the keyboard (draws a caret)
  std::string_view toast;               // a notice shown for a moment ("" for none)
  bool overlays = true;                 // the ad banner, the full-screen ad and the toast
};

// Appends the visible items of the running scene (and the persistent objects, then the
// overlays) in draw order: tree order, later on top. Inactive objects, disabled labels and
// images, fully transparent parts and parts entirely off the canvas are left out. Returns a
// signature of everything the items show: two calls with equal signatures draw equal frames.
uint64_t CollectDrawList(Engine& engine, const DrawOptions& options, std::vector<DrawItem>& out);
// A signature of what one item shows (equal signatures draw equal pixels).
uint64_t ItemSignature(const DrawItem& item);

// --- canvas and screen
// Canvas units (y up, origin bottom-left) to screen pixels (y down, origin top-left).
struct ScreenMap {
  float scale = 1;   // pixels per canvas unit
  float height = 0;  // screen height in pixels
  Vec2 ToScreen(Vec2 canvas) const { return {canvas.x * scale, height - canvas.y * scale}; }
  Vec2 ToCanvas(Vec2 px) const { return {px.x / scale, (height - px.y) / scale}; }
};
ScreenMap ScreenMapOf(const Engine& engine);

// A rect of an object's own space placed on the screen: its centre and size in pixels, turned by
// `angle` degrees clockwise on screen about the centre, mirrored before turning when flipped.
struct ScreenQuad {
  float cx = 0, cy = 0, w = 0, h = 0, angle = 0;
  bool flipX = false, flipY = false;
};
ScreenQuad ToScreen(const WorldFrame& frame, Vec2 local_min, Vec2 local_size, const ScreenMap& map);
// Pixels per unit of the object's own space along its x and y axes.
Vec2 PixelScale(const WorldFrame& frame, const ScreenMap& map);

// --- text layout
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // Width of a run of text on one line, in the units of the layout.
  virtual float Width(std::string_view run) = 0;
};

struct TextLine {
  uint32_t begin = 0, length = 0;  // bytes of the text
  float width = 0;
};

// Breaks a text into lines: always at '\n'; when max_width > 0 also where a line would grow
// wider than max_width, at the last space (the space is dropped) or, for a word wider than the
// line, between two characters (never inside a UTF-8 sequence). Appends to `out`.
void BreakLines(std::string_view text, float max_width, TextMeasure& measure, std::vector<TextLine>& out);
// A text laid out at one pixel size: its block and how many lines it broke into.
struct TextBlock {
  Vec2 size;
  std::size_t lines = 0;
};
// The pixel size a text is drawn at under the larger-text setting: `largest` when its block fits
// the rect in as many lines as at `smallest` (a larger text never breaks a line more), otherwise
// the largest size down to `smallest` at which it does, and `smallest` when none does (the text
// keeps at least its own size). `block(px)` lays the text out at px.
int FitTextSize(int smallest, int largest, Vec2 rect, const std::function<TextBlock(int)>& block);
// Offset of a line inside a block of lines of width block_w, by the horizontal alignment.
float AlignLine(float line_w, float block_w, TextAlign align);
// Offset of the block's top-left corner inside a rect (y down from the rect's top-left).
Vec2 AlignBlock(Vec2 block, Vec2 rect, TextAlign align);

// --- overlays
constexpr float kBannerHeight = 110;         // canvas units at the bottom of the screen
extern const char* const kBannerText;        // "테스트 광고"
extern const char* const kInterstitialText;  // "테스트 전면 광고"
// The full-screen ad's close control, top right, in canvas units.
WorldFrame AdCloseFrame(Vec2 canvas_size);
// Whether a canvas point lies on the close control of a full-screen ad that is shown.
bool HitsAdClose(Engine& engine, Vec2 canvas_point);

// FNV-1a, for text keys and frame signatures.
uint64_t HashBytes(const void* data, std::size_t n, uint64_t h = 1469598103934665603ull);
inline uint64_t HashText(std::string_view s, uint64_t h = 1469598103934665603ull) {
  return HashBytes(s.data(), s.size(), h);
}
// A quicker hash for keys and signatures made every frame: one multiply for each value, and for
// each eight bytes of a text (its length counts too). Not stable across versions: never stored.
inline uint64_t MixWord(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);  // high bits reach the low ones: no two changes cancel out
}
uint64_t MixText(uint64_t h, std::string_view s);

}  // namespace lumi
