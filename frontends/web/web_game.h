// The game in a web page: the engine runs in the page's module; every frame that shows something
// new becomes a list of drawing commands for the page's 2D canvas, laid out with the same geometry
// as the window (app/render.h); the page's pointer, keyboard and text-field input come back here.
#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/engine.h"
#include "app/input_router.h"
#include "app/render.h"
#include "headless/inspect.h"
#include "web_audio.h"
#include "web_card.h"

namespace lumi {

// What the game asks of the browser: the network flag, the local date, new tabs, the share sheet
// or the clipboard, toasts, quitting, sound.
class WebBackend : public PlatformBackend {
 public:
  Reachability CheckReachability() override;
  LocalDate Today() override;
  void OpenUrl(const std::string& url) override;
  ShareOutcome Share(const ShareMessage& m) override;
  void Quit() override;
  void Notice(const std::string& text) override { toasts_.push_back(text); }
  AudioOut* Audio() override { return &audio_; }
  // The page's full screen (web_fullscreen.cpp).
  bool CanFullscreen() override;
  bool IsFullscreen() override;
  void SetFullscreen(bool on) override;

  // The toast to show at `now` seconds ("" for none); the next follows when its time is up.
  std::string_view Toast(double now);

 private:
  WebAudio audio_;
  std::deque<std::string> toasts_;
  bool showing_ = false;
  double shown_at_ = 0;
};

// Drawing commands, one record of floats per item (see lumicel-web.js for the reader):
//   kind, cx, cy, w, h, angle, flags (1 flip x, 2 flip y), r, g, b, a, then by kind
//   panel:   radius
//   picture: image, fallback image (-1 for none: a silhouette), preserve aspect
//   text:    px, bold, block w, block h, ascent, lines, then per line x, y (top), string index
enum class WebCommand : int { Panel = 0, Picture = 1, Text = 2 };

class WebGame {
 public:
  WebGame();
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // Starts the engine on the preloaded content at a screen of w x h pixels. False with Error().
  bool Start(int w, int h);
  const std::string& Error() const { return error_; }

  // One frame of dt real seconds at `now` seconds since the page loaded. Returns flags: 1 when
  // new drawing commands are ready, 2 when the text field with the keyboard changed, 4 when the
  // game asked to quit.
  int Frame(double dt, double now);
  // The commands of the last frame drawn (a view into the module's memory, valid until the next
  // frame) and its strings, separated by NUL.
  const std::vector<float>& Commands() const { return commands_; }
  const std::string& Strings() const { return strings_; }
  // The file of an image number used by the commands.
  std::string ImageFile(int id) const;
  // Something the commands refer to changed outside the game (a picture finished loading).
  void Invalidate() { force_ = true; }
  // The fonts changed (the whole fonts replaced their first parts): every text is measured again.
  void FontsChanged() {
    layouts_.clear();
    widths_.clear();
    force_ = true;
  }
  void Resize(int w, int h);

  // Input, in screen pixels (origin top-left), handed to the engine's input router.
  // PointerDown returns whether a text field took the keyboard; PointerMove with the pointer down
  // drags a list; Wheel turns by notches (positive: down).
  bool PointerDown(float x, float y);
  void PointerMove(float x, float y);
  void PointerUp(float x, float y);
  void PointerCancel();
  void Wheel(float x, float y, float notches);
  void Key(const std::string& name, bool down);

  // The text field that has the keyboard.
  bool HasFocus() const;
  std::string FocusText() const;
  // x, y, w, h in screen pixels, the text's size in pixels and the field's character limit.
  std::vector<float> FocusBox() const;
  // Text typed in the page's field; returns what the field keeps (NFC, no controls, the limit).
  std::string SetFocusText(const std::string& text);
  void SetComposition(const std::string& text);
  void Unfocus(bool commit);
  void Report(const std::string& line);

  // For tests and tools: the headless dump and prefs, and where an object is on screen.
  std::string Dump();
  std::string Prefs();
  // The on-screen box of an object (a path, a unique name, @Controller.Operation...; "ad-close"
  // for the full-screen ad's close control) as JSON, in screen pixels.
  std::string Locate(const std::string& target);
  // What the screen shows, for the page's accessible mirror, as JSON: "popup" (a popup or the
  // full-screen ad is open), "live" (the narration, then the partner's line), "texts" and "buttons"
  // ({caption, x, y, path}: the middle in screen pixels) in reading order.
  std::string Mirror();
  // The path of what a press at a screen point lands on ("" for nothing).
  std::string HitPath(float x, float y) const;
  std::string SceneName() const { return engine_ ? engine_->SceneName() : ""; }
  bool AdShowing();
  double FrameCount() const { return engine_ ? static_cast<double>(engine_->frameCount()) : 0; }

  // Hands a composed picture (the result card: `items` in pixels of a `width` x `height` picture)
  // to the page, which draws it on a canvas of its own as PNG for the next share. Returns its file
  // name, or "" with `error` set (web_card.cpp).
  std::string PaintCard(const std::vector<DrawItem>& items, int width, int height, const std::string& name,
                        std::string& error);

 private:
  struct Layout {
    std::string text;  // text + composition
    int px = 0, wrap = 0;
    bool bold = false;
    uint8_t column = 0;
    float spacing = 1;
    std::vector<TextLine> lines;
    std::vector<float> xs;
    float width = 0, height = 0, skip = 0, ascent = 0, fontHeight = 0;
    float lastLineEnd = 0, lastLineTop = 0;
  };
  struct Metrics {
    float ascent = 0, height = 0;
  };

  Vec2 CanvasPoint(float x, float y) const;
  void Build(const std::vector<DrawItem>& items, const ScreenMap& map);
  void Header(WebCommand kind, const ScreenQuad& q, Color c);
  void PanelCommand(const ScreenQuad& q, Color c, float radius_px);
  void PictureCommand(const DrawItem& it, const ScreenMap& map);
  void TextCommand(const DrawItem& it, const ScreenMap& map);
  const Layout* LayoutOf(std::string_view text, std::string_view comp, int px, bool bold, int wrap, uint8_t column,
                         float spacing);
  Metrics FontMetrics(int px, bool bold);
  int ImageId(const SpriteAsset* sprite);
  int AddString(std::string_view s);

  WebBackend backend_;
  WebCardPainter card_painter_{*this};
  std::optional<Engine> engine_;
  std::optional<Inspector> inspector_;  // what the page's tests read: the dump, the targets
  std::optional<InputRouter> router_;   // presses, keys, the text field with the keyboard, scrolling
  std::string error_;
  double now_ = 0;
  bool force_ = true, drawn_ = false;
  uint64_t signature_ = 0;

  std::vector<DrawItem> items_;
  std::vector<float> commands_;
  std::string strings_;
  int string_count_ = 0;
  std::unordered_map<uint64_t, Layout> layouts_;
  std::unordered_map<uint64_t, Metrics> metrics_;
  std::unordered_map<uint64_t, float> widths_;  // widths of runs of text, by run, size and weight
  std::unordered_map<const SpriteAsset*, int> image_ids_;
  std::vector<std::string> image_files_;
  std::unordered_map<const SpriteAsset*, bool> reported_;
};

}  // namespace lumi
