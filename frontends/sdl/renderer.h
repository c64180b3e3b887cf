// Draws the scene's draw list with an SDL renderer (a window's or a software one on a surface):
// panels, pictures (SVG rasterised at the size they are drawn, PNG), and text through SDL_ttf
// with the packaged Korean font. Pictures and texts are cached as textures and drawn again
// without re-rasterising; a frame that shows the same as the last one is not drawn at all.
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/engine.h"
#include "app/render.h"

namespace lumi {

struct RenderStats {
  int64_t frames = 0;      // frames drawn
  int64_t rasterised = 0;  // pictures, texts and shapes made into textures
  int64_t evicted = 0;
  int64_t partial = 0;  // frames of which only the changed part was drawn
  std::size_t textureBytes = 0;
  std::size_t textures = 0;
};

// Where a screen of the game's 9:16 design sits in a target of w x h pixels: as large as fits,
// centred; the rest of the target is left in the window's colour.
SDL_Rect DesignBox(int w, int h);

class SceneRenderer {
 public:
  static constexpr const char* kRegularFont = "fonts/NanumSquareRoundR.ttf";
  static constexpr const char* kBoldFont = "fonts/NanumSquareRoundB.ttf";

  explicit SceneRenderer(SDL_Renderer* renderer);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // The surface the SDL renderer draws into, when it is a software one (null: not known). With it
  // the renderer does some of the blending itself, to the same pixels SDL's would give.
  void SetTarget(SDL_Surface* surface) { target_ = surface; }
  // Reads the packaged fonts from the content folders; a missing one is an error naming it.
  bool Init(Resources& resources, std::string& error);
  // Draws the current frame into the renderer's target unless it shows exactly what the last
  // drawn frame showed (and `force` is off). Returns whether it drew. Does not present.
  bool Draw(Engine& engine, const DrawOptions& options, bool force = false);
  // Draws the frame last drawn again, whole, with the textures that frame chose: what drawing it
  // in part should have left on screen. Counts no frame.
  void DrawAgainWhole(Engine& engine, const DrawOptions& options);
  // Draws a draw list of its own (a picture composed off screen) whole, one pixel a canvas unit,
  // on a white ground. Does not present.
  void DrawItems(Engine& engine, const std::vector<DrawItem>& items);

  // The parts of the target that the last drawn frame changed, or null when it was drawn whole.
  const std::vector<SDL_Rect>* ChangedParts() const { return drew_whole_ ? nullptr : &dirty_; }

  const RenderStats& stats() const { return stats_; }
  // Missing or unreadable files met while drawing, each reported once (also to the log).
  const std::vector<std::string>& problems() const { return problems_; }
  // The characters of a text that the packaged font cannot draw.
  std::u32string MissingGlyphs(std::string_view text, bool bold = false);
  // Width and line height of one line of text at a pixel size (tests, layout checks).
  int TextWidth(std::string_view text, int px, bool bold);
  // The lines of a text at a pixel size, broken at `wrap` pixels (0: only at newlines), as drawn.
  void LayoutText(std::string_view text, int px, bool bold, int wrap, std::vector<TextLine>& out);
  // How a text item is drawn on a screen: its pixel size (larger under the larger-text setting
  // where the rect holds it), the width its lines break at (0: only at newlines), and the laid-out
  // block and the rect in pixels. `room` is the rect as the text's own size sees it: the rect
  // scaled by the rounding of that size to whole pixels (the lines break at its width). A px of
  // 0 draws nothing.
  struct TextFit {
    int px = 0, wrap = 0;
    Vec2 block, rect, room;
  };
  TextFit FitText(const DrawItem& it, const ScreenMap& map);

 private:
  struct Tex {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    int64_t used = 0;
    uint64_t serial = 0;  // tells textures apart, also one made where another was
    bool opaque = false;
    bool baked = false;  // its colour is in its pixels; only the opacity is applied when drawn
    bool flat = false;   // every pixel is `argb` (a see-through colour)
    uint32_t argb = 0;
  };
  // How a texture is turned: quarter degrees clockwise on screen, and mirrored.
  struct Turn {
    int quarterDegrees = 0;
    bool flip = false;
    bool none() const { return quarterDegrees == 0 && !flip; }
  };
  struct PictureEntry {
    Tex t;
    const SpriteAsset* sprite;
    int uw = 0, uh = 0;  // size before turning
  };
  struct TextEntry {
    Tex t;
    std::string text;
    int px, wrap;
    bool bold;
    uint8_t column;
    float spacing;
    uint32_t rgba;
    Turn turn;
    int uw = 0, uh = 0;  // size before turning
    float lastLineEnd = 0, lastLineTop = 0;
    int fontHeight = 0;
  };
  // What an object's part looked like lately: parts that keep changing size or colour are drawn
  // from textures that do not depend on them.
  struct Track {
    float w = 0, h = 0;
    uint32_t rgba = 0;
    int turn = -1;
    int64_t sized = -1000, coloured = -1000, turned = -1000;
    int64_t seen = 0;  // the last frame it was measured
  };
  struct Upright {
    SDL_Surface* surface;
    int64_t used;
  };

  struct Covered {
    uint64_t id, sig;
    SDL_Rect box;
    SDL_Rect solid[2];  // parts it covers with opaque pixels (what is under them is hidden)
    uint64_t look;      // the item's own signature
    int64_t settled;    // the last frame its size, colour or turn changed
    uint64_t flat;      // for a plain opaque panel, its colour (else 0)
    SDL_Rect round;     // for an opaque panel with rounded corners, its rect and their radius
    int radius;
  };
  static Turn TurnOf(const ScreenQuad& q);
  TextFit Fit(const DrawItem& it, const ScreenMap& map, bool with_block);
  bool DrawFrame(Engine& engine, const DrawOptions& options, bool force, bool again);
  void DrawOne(const DrawItem& it, const ScreenMap& map);
  void Bound(float x, float y, float w, float h);
  void Bound(const SDL_Rect& r);
  void Solid(const SDL_Rect& r);
  void Note(std::initializer_list<int64_t> values);
  void AddVisible(const SDL_Rect& r, std::size_t item, const SDL_Rect& screen, const SDL_Rect* holes, int n_holes);
  TTF_Font* Font(int px, bool bold);
  Track& TrackOf(const DrawItem& it, float w, float h);
  Turn TurnFor(const DrawItem& it, const ScreenQuad& q, Track& t);
  void DrawPanel(const DrawItem& it, const ScreenMap& map);
  void FillQuad(const ScreenQuad& q, Color c, float radius_px, bool steady, Turn turn);
  void OutlineQuad(const ScreenQuad& q, Color c, float radius_px, float stroke_px, Turn turn);
  void DrawPicture(const DrawItem& it, const ScreenMap& map);
  void DrawText(const DrawItem& it, const ScreenMap& map);
  void Blit(Tex& t, const ScreenQuad& q, Color c, bool snap = false, const SDL_Rect* src = nullptr);
  // Draws a texture made turned, centred on the quad, scaled by how the quad's width compares
  // with the texture's width before turning.
  void BlitTurned(Tex& t, int upright_w, const ScreenQuad& q, Color c);
  Tex* PictureTexture(const DrawItem& it, int w, int h, bool stretch, bool animating, Turn turn, int& upright_w,
                      int& upright_h);
  Tex* Rasterise(const SpriteAsset* sprite, int qw, int qh, bool stretch, Turn turn, int& upright_w, int& upright_h,
                 bool& failed);
  Tex* SilhouetteTexture(int w, int h, Turn turn, int& upright_w, int& upright_h);
  // A circle of 2 * radius pixels across in a colour (0xRRGGBB; white ones are tinted when drawn).
  Tex* CornerTexture(int radius, uint32_t rgb);
  Tex* PanelTexture(int w, int h, int radius, uint32_t argb, Turn turn, int stroke = 0);
  TextEntry* TextTexture(std::string_view text, std::string_view comp, int px, bool bold, int wrap, uint8_t column,
                         float spacing, uint32_t rgba, Turn turn);
  bool MakeTexture(SDL_Surface* s, Tex& out);
  // Blends a see-through colour over a rect of the target (viewport pixels, within the clip) as
  // SDL's blend of a texture of that colour would; false where that cannot be done here.
  bool BlendFlat(uint32_t argb, const SDL_Rect& d);
  // Fills a rect of the target (viewport pixels, within the clip) with an opaque colour as SDL's
  // fill would; false where that cannot be done here.
  bool FillOpaque(const SDL_Rect& d, Color c);
  // The part of a rect of viewport pixels that lies within the viewport, the clip and the target
  // surface, in the surface's pixels; false when none does. The target must be set.
  bool OnTarget(const SDL_Rect& d, SDL_Rect& out) const;
  // Whether a rect of viewport pixels meets the clip (any rect does when there is none).
  bool InClip(const SDL_Rect& d) const;
  // A texture scaled to w x h as SDL scales it while copying (bilinear), made once: copied
  // unscaled, it draws the same pixels as the scaled copy, without scaling each frame.
  Tex* Stretched(Tex& t, const SDL_Rect* src, int w, int h);
  void Report(const std::string& message);
  void Evict(bool all = false);

  SDL_Renderer* r_;
  SDL_Surface* target_ = nullptr;
  SDL_Rect view_{0, 0, 0, 0}, clip_{0, 0, 0, 0};  // the viewport, and the clip inside it (none: 0 x 0)
  // What SDL's blend of one see-through colour does to each byte of a target pixel.
  struct FlatBlend {
    uint32_t format = 0, argb = 0;
    bool exact = false;  // the table gives SDL's pixels (checked when made)
    uint8_t byte[4][256];
  };
  std::vector<FlatBlend> flat_blends_;
  Engine* engine_ = nullptr;
  std::vector<unsigned char> font_data_[2];
  std::unordered_map<int, TTF_Font*> fonts_;
  std::vector<DrawItem> items_;
  // Redrawing only what changed (software targets keep their pixels between frames).
  bool partial_ = false, measuring_ = false, have_last_ = false;
  int last_w_ = 0, last_h_ = 0, last_x_ = 0, last_y_ = 0;
  SDL_Rect bounds_{0, 0, 0, 0};
  SDL_Rect solid_[2]{};
  uint64_t variant_ = 0;  // what the item being drawn puts on screen: its drawing calls
  uint64_t serial_ = 0;
  int64_t settled_ = 0;
  uint64_t flat_ = 0;
  SDL_Rect round_{0, 0, 0, 0};
  int radius_ = 0;
  int draws_ = 0;
  ScreenMap last_map_;
  std::vector<uint64_t> ids_;
  std::vector<Covered> last_, now_, sorted_;
  std::vector<char> matched_;
  std::vector<SDL_Rect> dirty_, pieces_, cut_;
  uint64_t last_signature_ = 0;
  bool drawn_once_ = false, drew_whole_ = true;
  int64_t frame_ = 0;

  std::unordered_map<uint64_t, PictureEntry> pictures_;
  std::unordered_map<uint64_t, TextEntry> texts_;
  std::unordered_map<uint64_t, Tex> shapes_;     // corners, silhouettes, panels
  std::unordered_map<uint64_t, Tex> stretched_;  // textures scaled to the size they are copied at
  std::unordered_map<uint64_t, Track> tracks_;   // by object serial and item kind
  struct TrackSlot {
    uint64_t key = 0;
    Track* track = nullptr;
  };
  static constexpr int kTrackSlotBits = 8;
  TrackSlot track_slots_[1 << kTrackSlotBits];  // where the tracks of lately drawn items are
  Track overlay_;
  // Where the textures of lately drawn items are, for each texture map, in front of the map (an
  // element of a map stays where it is until it is erased; every erasure forgets them all).
  struct Memo {
    uint64_t key = 0;
    void* value = nullptr;
  };
  static constexpr int kMemoBits = 8;
  enum MemoOf { kPictures, kTexts, kShapes, kStretched };
  Memo memo_[4][1 << kMemoBits] = {};
  template <typename Map>
  typename Map::mapped_type* Cached(Map& map, MemoOf which, uint64_t key) {
    Memo& m = memo_[which][MixWord(0, key) >> (64 - kMemoBits)];
    if (m.value && m.key == key) return static_cast<typename Map::mapped_type*>(m.value);
    auto it = map.find(key);
    if (it == map.end()) return nullptr;
    m = {key, &it->second};
    return &it->second;
  }
  void Forget() { std::fill(&memo_[0][0], &memo_[0][0] + 4 * (1 << kMemoBits), Memo{}); }
  std::unordered_map<uint64_t, Upright> uprights_;  // upright pictures that are drawn turned
  // Sprites whose file is missing or unreadable, with the picture drawn instead (null: silhouette).
  std::unordered_map<const SpriteAsset*, const SpriteAsset*> missing_;
  std::vector<std::string> problems_;
  std::vector<TextLine> lines_;
  std::unordered_map<uint64_t, int> fits_;  // the pixel size each larger text was fitted at
  std::string scratch_, line_, whole_;
  RenderStats stats_;
};

// A frame drawn offscreen by the software renderer into a surface: no display, no audio needed.
class OffscreenFrame {
 public:
  OffscreenFrame(int width = 450, int height = 800);
  ~OffscreenFrame();
  OffscreenFrame(const OffscreenFrame&) = delete;
  OffscreenFrame& operator=(const OffscreenFrame&) = delete;

  // Draws the engine's current frame at this frame's size (the engine's screen size is set for
  // the drawing and put back after). Returns false with a message when drawing is impossible.
  bool Render(Engine& engine, std::string& error);
  // Draws the engine's current frame as the window does: only what changed since the last one
  // (everything when `whole`). Returns whether anything was drawn. Render must have run once.
  bool Redraw(Engine& engine, const DrawOptions& options, bool whole = false);
  // Draws the frame last drawn again, whole, as that frame chose to draw it (see
  // SceneRenderer::DrawAgainWhole). Render must have run once.
  bool DrawAgainWhole(Engine& engine, const DrawOptions& options);
  // Draws a draw list of its own at this frame's size, one pixel a canvas unit.
  bool RenderItems(Engine& engine, const std::vector<DrawItem>& items, std::string& error);
  bool SavePng(const std::string& file, std::string& error) const;
  SDL_Surface* surface() const { return surface_; }
  SceneRenderer* renderer() const { return scene_.get(); }
  // The colour of a pixel as 0xRRGGBB.
  uint32_t Pixel(int x, int y) const;

 private:
  int w_, h_;
  bool ttf_ = false;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SceneRenderer> scene_;
  bool ready_ = false;
  // The renderer made and its resources read, once; false with a message when it cannot be.
  bool Ready(Engine& engine, std::string& error);
};

}  // namespace lumi
