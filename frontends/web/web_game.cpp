/*
 * Runs the game inside a web page: Frame ticks the engine, collects its draw items and has Build
 * turn them into a flat list of floats plus NUL-separated strings for the page to draw. Build is
 * skipped while the items' signature stays the same, unless a redraw is forced. Text is measured
 * by the page's canvas, and widths, font metrics and layouts are kept between frames. Pointer, key
 * and text input goes to the router, which exists only after Start has succeeded. Locate and
 * Mirror describe the screen as JSON, in the same pixels the commands use.
 */
#include "web_game.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/ad_sdk.h"
#include "app/keyboard.h"
#include "app/scene.h"
#include "app/screen_reader.h"
#include "app/text.h"
#include "app/text_field.h"

// --- the page's side: `Module.lumiWeb` (frontends/web/lumicel-web.js)
EM_JS(int, lumi_web_online, (), { return Module.lumiWeb.online() ? 1 : 0; });
// The player's local date packed into one int, since a call into the page returns a single number;
// getMonth counts from 0, hence the + 1.
EM_JS(int, lumi_web_today, (), {
  var d = new Date();
  return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
});
EM_JS(void, lumi_web_open_url, (const char* url), { Module.lumiWeb.openUrl(UTF8ToString(url)); });
EM_JS(int, lumi_web_share, (const char* subject, const char* title, const char* text, const char* card), {
  return Module.lumiWeb.share(UTF8ToString(subject), UTF8ToString(title), UTF8ToString(text), UTF8ToString(card));
});
EM_JS(void, lumi_web_quit, (), { Module.lumiWeb.quit(); });
EM_JS(double, lumi_web_measure, (const char* s, int len, int px, int bold),
      { return Module.lumiWeb.measure(UTF8ToString(s, len), px, bold != 0); });
// HEAPF32 is indexed in floats while `out` is a byte address, hence the shift by 2. `out` must
// have room for two floats.
EM_JS(void, lumi_web_font_metrics, (int px, int bold, float* out), {
  var m = Module.lumiWeb.fontMetrics(px, bold != 0);
  HEAPF32[out >> 2] = m.ascent;
  HEAPF32[(out >> 2) + 1] = m.height;
});

namespace lumi {

namespace {

using json = nlohmann::json;

constexpr double kToastSeconds = 2.5;
// Limits the width and height of a laid-out text block; a panel may be four times as large.
constexpr int kMaxPixels = 4096;
// Layouts are all dropped once there are more than this; the width cache may hold eight times as
// many, 32768.
constexpr std::size_t kMaxCached = 4096;

// Folds v into the running hash h, so keys depend on the order of the calls. Taking int64_t makes
// ints and bools alike hash as eight bytes.
uint64_t Mix(uint64_t h, int64_t v) { return HashBytes(&v, sizeof v, h); }

// Widths of runs of text from the page's canvas, remembered per run and size.
class CanvasMeasure : public TextMeasure {
 public:
  CanvasMeasure(int px, bool bold, std::unordered_map<uint64_t, float>& cache) : px_(px), bold_(bold), cache_(cache) {}
  float Width(std::string_view run) override {
    uint64_t key = Mix(Mix(HashText(run), px_), bold_);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    if (cache_.size() > kMaxCached * 8) cache_.clear();
    // The length goes along because a string_view need not end in a NUL.
    float w = static_cast<float>(lumi_web_measure(run.data(), static_cast<int>(run.size()), px_, bold_ ? 1 : 0));
    cache_.emplace(key, w);
    return w;
  }

 private:
  int px_;
  bool bold_;
  std::unordered_map<uint64_t, float>& cache_;
};

}  // namespace

// ---------------------------------------------------------------- backend

Reachability WebBackend::CheckReachability() {
  // The page answers only online or offline, so any connection is reported as a local network.
  return lumi_web_online() ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

// Undoes the packing of lumi_web_today: 20310314 / 10000 is 2031, / 100 % 100 is 3 and % 100 is
// 14.
LocalDate WebBackend::Today() {
  int v = lumi_web_today();
  return {v / 10000, v / 100 % 100, v % 100};
}

void WebBackend::OpenUrl(const std::string& url) { lumi_web_open_url(url.c_str()); }

ShareOutcome WebBackend::Share(const ShareMessage& m) {
  // 0: nowhere, 1: copied, 2: handed to the share sheet
  switch (lumi_web_share(m.subject.c_str(), m.title.c_str(), m.text.c_str(), m.card.c_str())) {
    case 1:
      return ShareOutcome::Copied;
    case 2:
      return ShareOutcome::Sheet;
    default:
      return ShareOutcome::Failed;
  }
}

void WebBackend::Quit() { lumi_web_quit(); }

// Shows the queued messages one at a time, each timed from the call that first returned it: one
// first shown at 10.0 is dropped by the first call at 12.5 or later, and the next one starts in
// that same call. The view points into the front of the queue, so it must not be used after that
// entry is popped.
std::string_view WebBackend::Toast(double now) {
  if (showing_ && now - shown_at_ >= kToastSeconds) {
    toasts_.pop_front();
    showing_ = false;
  }
  if (!showing_ && !toasts_.empty()) {
    showing_ = true;
    shown_at_ = now;
  }
  return showing_ ? std::string_view(toasts_.front()) : std::string_view();
}

// ---------------------------------------------------------------- start and frames

WebGame::WebGame() = default;

// The painter is unregistered only if it is still this game's own, so the registered pointer does
// not outlive card_painter_. The router and the inspector were built on the engine and go before
// it.
WebGame::~WebGame() {
  if (TheCardPainter() == &card_painter_) SetCardPainter(nullptr);
  router_.reset();
  inspector_.reset();
  engine_.reset();
}

bool WebGame::Start(int w, int h) {
  EngineOptions opt;
  opt.contentRoots = {"/content", "/gen"};
  opt.dataDir = "/lumicel";
  opt.fixedStep = false;
  opt.screenWidth = std::max(w, 1);
  opt.screenHeight = std::max(h, 1);
  engine_.emplace(opt);
  engine_->SetBackend(&backend_);
  inspector_.emplace(*engine_);  // its first dump has the start-up's lines and the first scene
  // The && stops at the first step that fails, so error_ is left as that step set it. The painter
  // and the router are set up only once the scene is loaded.
  if (engine_->Init(error_) && engine_->LoadSceneNow("메인화면", error_)) {
    SetCardPainter(&card_painter_);
    router_.emplace(*engine_);
    return true;
  }
  inspector_.reset();  // no game to look into
  return false;
}

// Commands are in screen pixels, so a new size needs a rebuild even when the draw list's signature
// has not changed; force_ makes the next Frame do it.
void WebGame::Resize(int w, int h) {
  if (!engine_) return;
  engine_->SetScreen(std::max(w, 1), std::max(h, 1));
  force_ = true;
}

// Returns bits: 1 when the commands were rebuilt, 2 when the router's AfterFrame returned true, 4
// when the game asks to quit. A quit on an unchanged screen gives 4, on a changed one 5. Without
// an engine the result is 0.
int WebGame::Frame(double dt, double now) {
  if (!engine_) return 0;
  now_ = now;
  int flags = 0;
  engine_->Tick(static_cast<float>(dt));
  if (router_->AfterFrame()) flags |= 2;
  if (engine_->QuitRequested()) flags |= 4;
  DrawOptions opt;
  opt.focused = router_->Focused();
  opt.toast = backend_.Toast(now);
  items_.clear();
  uint64_t sig = CollectDrawList(*engine_, opt, items_);
  // drawn_ is false until the first build, so the initial value of signature_ cannot pass for a
  // match. On a match the previous commands stay in place.
  if (!force_ && drawn_ && sig == signature_) return flags;
  signature_ = sig;
  force_ = false;
  drawn_ = true;
  Build(items_, ScreenMapOf(*engine_));
  return flags | 1;
}

// ---------------------------------------------------------------- drawing commands

int WebGame::AddString(std::string_view s) {
  // The number returned is the string's position since the last Build, counted from 0. The string
  // must hold no NUL itself, or the page's split would shift the numbers after it.
  strings_.append(s);
  strings_.push_back('\0');
  return string_count_++;
}

// Opens each command with eleven floats: kind, centre, size, angle, flip bits (1 for x, 2 for y, 3
// for both) and colour. The caller appends the fields of its kind right after, so their number and
// order are a contract with whoever reads the list.
void WebGame::Header(WebCommand kind, const ScreenQuad& q, Color c) {
  float flags = static_cast<float>((q.flipX ? 1 : 0) | (q.flipY ? 2 : 0));
  commands_.insert(commands_.end(),
                   {static_cast<float>(kind), q.cx, q.cy, q.w, q.h, q.angle, flags, c.r, c.g, c.b, c.a});
}

void WebGame::PanelCommand(const ScreenQuad& q, Color c, float radius_px) {
  if (q.w < 0.5f || q.h < 0.5f || q.w > kMaxPixels * 4 || q.h > kMaxPixels * 4) return;
  Header(WebCommand::Panel, q, c);
  // The radius is at most half the shorter side: a 100 by 40 panel asked for 30 gets 20.
  commands_.push_back(std::clamp(radius_px, 0.0f, std::min(q.w, q.h) / 2));
}

// Numbers sprites in order of first use; the number is also the index into image_files_, which
// ImageFile reads back. -1 means there is no sprite or no file.
int WebGame::ImageId(const SpriteAsset* sprite) {
  if (!sprite || sprite->file.empty()) return -1;
  if (auto it = image_ids_.find(sprite); it != image_ids_.end()) return it->second;
  int id = static_cast<int>(image_files_.size());
  image_files_.push_back(sprite->file.string());
  image_ids_.emplace(sprite, id);
  return id;
}

std::string WebGame::ImageFile(int id) const {
  return id >= 0 && id < static_cast<int>(image_files_.size()) ? image_files_[static_cast<std::size_t>(id)] : "";
}

void WebGame::PictureCommand(const DrawItem& it, const ScreenMap& map) {
  Vec2 ps = PixelScale(it.frame, map);
  if (it.size.x * ps.x < 1 || it.size.y * ps.y < 1 || !it.sprite) return;
  int image = ImageId(it.sprite);
  int fallback = -1;
  if (!it.fallback.empty()) {
    Sprite fb = engine_->resources().LoadSprite(std::string(it.fallback));
    // A fallback that is the same sprite stays -1, as it would only name the same picture again.
    if (fb.get() != it.sprite) fallback = ImageId(fb.get());
  }
  // The lookup adds a false entry for a new sprite, so a missing picture is reported once and not
  // at each rebuild.
  if (image < 0 && !reported_[it.sprite]) {
    reported_[it.sprite] = true;
    Report("그림 파일이 없어요: images/" + it.sprite->key + ".svg (" + it.sprite->key + ")");
  }
  Header(WebCommand::Picture, ToScreen(it.frame, it.min, it.size, map), it.color);
  commands_.insert(commands_.end(),
                   {static_cast<float>(image), static_cast<float>(fallback), it.preserveAspect ? 1.0f : 0.0f});
}

WebGame::Metrics WebGame::FontMetrics(int px, bool bold) {
  uint64_t key = Mix(Mix(0, px), bold);
  if (auto it = metrics_.find(key); it != metrics_.end()) return it->second;
  float out[2] = {0, 0};
  lumi_web_font_metrics(px, bold ? 1 : 0, out);
  Metrics m{out[0], std::max(out[1], 1.0f)};
  metrics_.emplace(key, m);
  return m;
}

// Lays out the text and the input method's pending text as one string. The result is kept under a
// hash, and a hit counts only if all inputs compare equal; otherwise the entry is replaced. The
// pointer leads into layouts_, and any later call may erase or clear entries, so use it before
// calling again.
const WebGame::Layout* WebGame::LayoutOf(std::string_view text, std::string_view comp, int px, bool bold, int wrap,
                                         uint8_t column, float spacing) {
  uint64_t key = HashText(comp, HashText(text));
  // Spacing enters the key in thousandths; the comparison below still uses the exact value.
  key = Mix(Mix(Mix(Mix(Mix(key, px), bold), wrap), column), std::lround(spacing * 1000));
  if (auto it = layouts_.find(key); it != layouts_.end()) {
    const Layout& l = it->second;
    if (l.px == px && l.bold == bold && l.wrap == wrap && l.column == column && l.spacing == spacing &&
        l.text.size() == text.size() + comp.size() && std::string_view(l.text).substr(0, text.size()) == text &&
        std::string_view(l.text).substr(text.size()) == comp)
      return &l;
    layouts_.erase(it);
  }
  if (layouts_.size() > kMaxCached) layouts_.clear();
  Layout l;
  l.text.reserve(text.size() + comp.size());
  l.text.append(text);
  l.text.append(comp);
  l.px = px, l.bold = bold, l.wrap = wrap, l.column = column, l.spacing = spacing;
  CanvasMeasure measure(px, bold, widths_);
  BreakLines(l.text, static_cast<float>(wrap), measure, l.lines);
  Metrics m = FontMetrics(px, bold);
  l.ascent = m.ascent;
  l.fontHeight = std::ceil(m.height);
  // Lines step by whole pixels, at least one: a font height of 38 with spacing 0.9 gives 34.2,
  // rounded to 34.
  l.skip = std::max(1.0f, std::round(l.fontHeight * spacing));
  float widest = 1;
  for (auto& line : l.lines) widest = std::max(widest, line.width);
  l.width = std::min(std::ceil(widest), static_cast<float>(kMaxPixels));
  // The last line counts with its font height, not the step: three lines at height 38 and step 34
  // take 2 * 34 + 38 = 106.
  l.height = std::min(static_cast<float>(l.lines.size() - 1) * l.skip + l.fontHeight, static_cast<float>(kMaxPixels));
  TextAlign along = column == 0 ? TextAlign::UpperLeft : column == 1 ? TextAlign::UpperCenter : TextAlign::UpperRight;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    float x = std::round(AlignLine(l.lines[i].width, l.width, along));
    l.xs.push_back(x);
    // TextCommand passes on the end of the last line to place the caret and the underline.
    if (i + 1 == l.lines.size()) {
      l.lastLineEnd = x + l.lines[i].width;
      l.lastLineTop = static_cast<float>(i) * l.skip;
    }
  }
  return &(layouts_[key] = std::move(l));
}

// Works in pixels for the layout and divides by k to return to the object's space, where ToScreen
// takes over. The order matters: the size is settled first, then the layout fetched, then the
// block aligned, and only then the underline and caret are placed.
void WebGame::TextCommand(const DrawItem& it, const ScreenMap& map) {
  Vec2 ps = PixelScale(it.frame, map);
  if (ps.x <= 0 || ps.y <= 0) return;
  float k = ps.y;  // pixels of the laid-out text per unit of the object's space
  // Font size 32 at k 1.5 gives 48 pixels. Below 2 nothing is drawn, caret included, and sizes
  // above 512 are capped.
  int px = static_cast<int>(std::lround(static_cast<float>(it.fontSize) * k));
  if (px < 2) return;
  px = std::min(px, 512);
  // Both sides use the vertical scale, so the layout itself is undistorted; a different horizontal
  // scale comes in when ToScreen maps the block.
  Vec2 rect{it.size.x * k, it.size.y * k};
  // The 0.01 saves a pixel that float rounding would cost: 199.995 gives 200, not 199. 0 stands
  // for no wrapping.
  int wrap = it.wrap ? std::max(1, static_cast<int>(std::floor(rect.x + 0.01f))) : 0;
  // The remainder is the column (0 left, 1 centre, 2 right); the full value goes to AlignBlock
  // below.
  auto column = static_cast<uint8_t>(static_cast<int>(it.align) % 3);
  const Layout* l = nullptr;
  // Offers FitTextSize the range from the normal to the enlarged size, for example 32 to 48 at
  // textScale 1.5 and k 1. Its trials go through LayoutOf as well, which is why `l` is fetched
  // only afterwards.
  if (it.textScale > 1 && (!it.text.empty() || !it.composition.empty()))
    px = FitTextSize(px,
                     std::min(512, static_cast<int>(std::lround(static_cast<float>(it.fontSize) * it.textScale * k))),
                     rect, [&](int size) {
                       const Layout* f = LayoutOf(it.text, it.composition, size, it.bold, wrap, column, it.lineSpacing);
                       return TextBlock{{f->width, f->height}, f->lines.size()};
                     });
  if (!it.text.empty() || !it.composition.empty())
    l = LayoutOf(it.text, it.composition, px, it.bold, wrap, column, it.lineSpacing);
  Metrics m = FontMetrics(px, it.bold);
  // An empty field still gets a block one line high, so its caret has a height and a position.
  Vec2 block = l ? Vec2{l->width, l->height} : Vec2{0, std::ceil(m.height)};
  Vec2 off = AlignBlock(block, rect, it.align);
  off = {std::round(off.x), std::round(off.y)};
  // Object space grows upwards while off.y counts down from the top edge: at k 2 an offset of 10
  // pixels puts the text 5 units below the item's top.
  float top = it.min.y + it.size.y - off.y / k;
  if (l) {
    Vec2 mn{it.min.x + off.x / k, top - block.y / k};
    Header(WebCommand::Text, ToScreen(it.frame, mn, {block.x / k, block.y / k}, map), it.color);
    // Position of the line count, written as 0 and filled in after the loop because empty lines
    // are left out. It is an index and not a pointer, since the inserts may move the vector's
    // memory.
    std::size_t count_at = commands_.size() + 5;
    commands_.insert(commands_.end(), {static_cast<float>(px), it.bold ? 1.0f : 0.0f, block.x, block.y, l->ascent, 0});
    int n = 0;
    for (std::size_t i = 0; i < l->lines.size(); ++i) {
      const TextLine& line = l->lines[i];
      // An empty line sends nothing but keeps its room, as tops are computed from i: with step 34
      // and the second of three lines empty, the tops are 0 and 68 and n is 2.
      if (line.length == 0) continue;
      int s = AddString(std::string_view(l->text).substr(line.begin, line.length));
      commands_.insert(commands_.end(), {l->xs[i], static_cast<float>(i) * l->skip, static_cast<float>(s)});
      ++n;
    }
    commands_[count_at] = static_cast<float>(n);
  }
  TextLaidOut at{rect, off, l ? l->lastLineEnd : 0, l ? l->lastLineTop : 0, l ? l->fontHeight : block.y, m.ascent,
                 k,    px};
  if (l && !it.composition.empty()) {
    // The input method's pending text is underlined until it is committed.
    CanvasMeasure measure(px, it.bold, widths_);
    TextMark line = UnderlineMark(it, at, measure.Width(it.composition), map);
    PanelCommand(line.quad, line.color, 0);
  }
  if (it.caret) {
    TextMark caret = CaretMark(it, at, map);
    PanelCommand(caret.quad, caret.color, 0);
  }
}

// Starts from empty lists, so string numbers begin at 0 again, and emits commands in the order of
// the items. PaintCard also calls it for a picture, with the screen's lists swapped out, so it
// must not assume the screen's map.
void WebGame::Build(const std::vector<DrawItem>& items, const ScreenMap& map) {
  commands_.clear();
  strings_.clear();
  string_count_ = 0;
  for (const DrawItem& it : items) {
    switch (it.kind) {
      case DrawKind::Panel: {
        Vec2 ps = PixelScale(it.frame, map);
        if (it.stroke > 0) {  // an outline (the focus ring): its four sides
          const float t = it.stroke, w = it.size.x, h = it.size.y;
          // The upright sides are shortened by t at both ends so that the corners are not painted
          // twice, which a translucent colour would show: 100 by 40 with t 2 gives bars of 100 by
          // 2 and 2 by 36.
          const Vec2 sides[4][2] = {{{it.min.x, it.min.y}, {w, t}},
                                    {{it.min.x, it.min.y + h - t}, {w, t}},
                                    {{it.min.x, it.min.y + t}, {t, h - 2 * t}},
                                    {{it.min.x + w - t, it.min.y + t}, {t, h - 2 * t}}};
          for (const auto& side : sides) PanelCommand(ToScreen(it.frame, side[0], side[1], map), it.color, 0);
          break;
        }
        // A panel has one radius, so the smaller scale decides: 10 units at scales 2 and 1.5
        // become 15 pixels.
        PanelCommand(ToScreen(it.frame, it.min, it.size, map), it.color, it.radius * std::min(ps.x, ps.y));
        break;
      }
      case DrawKind::Picture:
        PictureCommand(it, map);
        break;
      case DrawKind::Text:
        TextCommand(it, map);
        break;
    }
  }
}

// ---------------------------------------------------------------- input

Vec2 WebGame::CanvasPoint(float x, float y) const { return ScreenMapOf(*engine_).ToCanvas({x, y}); }

// CanvasPoint needs the engine; testing router_ first is enough, since it is created after the
// engine and reset before it.
bool WebGame::PointerDown(float x, float y) { return router_ && router_->Press(CanvasPoint(x, y)); }

void WebGame::PointerMove(float x, float y) {
  if (router_) router_->Move(CanvasPoint(x, y));
}

void WebGame::PointerUp(float x, float y) {
  if (router_) router_->Release(CanvasPoint(x, y));
}

void WebGame::PointerCancel() {
  if (router_) router_->Cancel();
}

void WebGame::Wheel(float x, float y, float notches) {
  if (router_) router_->Wheel(CanvasPoint(x, y), notches);
}

bool WebGame::HasFocus() const { return router_ && router_->Focused(); }

void WebGame::Unfocus(bool commit) {
  if (router_) router_->Unfocus(commit);
}

std::string WebGame::FocusText() const {
  GameObject* field = router_ ? router_->Focused() : nullptr;
  return field ? field->input->text : "";
}

// Empty when no field has the focus; otherwise left, top, width, height, font size in screen
// pixels and character limit. The quad is given by its centre, so half the size is taken off:
// centre 200 with width 120 starts at 140.
std::vector<float> WebGame::FocusBox() const {
  GameObject* field = router_ ? router_->Focused() : nullptr;
  if (!field) return {};
  std::optional<ScreenQuad> q = router_->FocusQuad();
  int size = field->label ? field->label->fontSize : 32;
  float px = static_cast<float>(size) * PixelScale(ComputeWorldFrame(*field), ScreenMapOf(*engine_)).y;
  auto limit = static_cast<float>(field->input->characterLimit);
  return {q->cx - q->w / 2, q->cy - q->h / 2, q->w, q->h, px, limit};
}

std::string WebGame::SetFocusText(const std::string& t) { return router_ ? router_->Replace(t) : t; }

void WebGame::SetComposition(const std::string& t) {
  if (router_) router_->Compose(t);
}

void WebGame::Key(const std::string& name, bool down) {
  if (router_) router_->Key(name, down);
}

void WebGame::Report(const std::string& line) {
  if (engine_) engine_->log().Write(line);
}

// ---------------------------------------------------------------- inspection

std::string WebGame::HitPath(float x, float y) const {
  if (!engine_) return "";
  GameObject* o = engine_->HitTest(CanvasPoint(x, y));
  return o ? o->Path() : "";
}

bool WebGame::AdShowing() { return engine_ && engine_->ads().InterstitialShowing(); }

std::string WebGame::Dump() { return inspector_ ? inspector_->Dump() : "{}"; }
std::string WebGame::Prefs() { return inspector_ ? inspector_->Prefs() : "{}"; }

// Gives the target's centre and size in screen pixels, or an object with only `error`. The ad's
// close control is not a GameObject, so it is answered before Resolve, even with no ad showing;
// `active` and `pressable` are then false.
std::string WebGame::Locate(const std::string& target) {
  if (!inspector_) return json{{"error", "the game has not started"}}.dump();
  if (target == "ad-close") {  // the full-screen ad's close control
    WorldFrame f = AdCloseFrame(engine_->CanvasSize());
    ScreenQuad q = ToScreen(f, f.Min(), f.size, ScreenMapOf(*engine_));
    bool shown = engine_->ads().InterstitialShowing();
    return json{{"path", "ad-close"}, {"x", q.cx},       {"y", q.cy},          {"w", q.w},
                {"h", q.h},           {"active", shown}, {"pressable", shown}, {"text", ""}}
        .dump();
  }
  std::string error;
  GameObject* o = inspector_->Resolve(target, error);
  if (!o) return json{{"error", text::Sanitize(error)}}.dump();
  WorldFrame f = ComputeWorldFrame(*o);
  ScreenQuad q = ToScreen(f, f.Min(), f.size, ScreenMapOf(*engine_));
  json j;
  j["path"] = o->Path();
  j["x"] = q.cx;
  j["y"] = q.cy;
  j["w"] = q.w;
  j["h"] = q.h;
  j["active"] = o->activeInHierarchy();
  j["pressable"] = Engine::Pressable(o);
  j["input"] = o->input.has_value();
  j["text"] = o->input ? o->input->text : o->label ? o->label->text : "";
  // With `replace`, broken UTF-8 is written as the replacement character; the default handler
  // would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// ---------------------------------------------------------------- the accessible mirror

std::string WebGame::Mirror() {
  // All four keys exist from the start, so the page gets the same shape without an engine too.
  json j{{"popup", false}, {"live", json::array()}, {"texts", json::array()}, {"buttons", json::array()}};
  if (!engine_) return j.dump();
  ScreenMap map = ScreenMapOf(*engine_);
  // The full-screen ad covers the game, so only its text and close button are listed and nothing
  // beneath it is offered.
  if (engine_->ads().InterstitialShowing()) {
    WorldFrame f = AdCloseFrame(engine_->CanvasSize());
    ScreenQuad q = ToScreen(f, f.Min(), f.size, map);
    j["popup"] = true;
    j["texts"].push_back("전면 광고: " + std::string(kInterstitialText));
    j["buttons"].push_back(
        {{"caption", "광고 닫기"}, {"x", q.cx}, {"y", q.cy}, {"w", q.w}, {"h", q.h}, {"path", "ad-close"}});
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
  }
  // Reading order by the screen's pixels (y grows down): rows of tops within 12 px.
  ReadingOptions options;
  // Turns a centre and size into top, left, bottom and right: centre y 100 with height 40 gives 80
  // and 120. It holds `map` by reference, so `options` must not outlive this call.
  options.place = [&map](const WorldFrame& f, Vec2 mn, Vec2 size) {
    ScreenQuad q = ToScreen(f, mn, size, map);
    return ReadingPlace{q.cy - q.h / 2, q.cx - q.w / 2, q.cy + q.h / 2, q.cx + q.w / 2};
  };
  const ReadingOrder order{12, false};
  ScreenReading r = ScreenReader().Read(*engine_, options);
  SortForReading(r.buttons, order);
  SortForReading(r.texts, order);
  for (auto& b : r.buttons) {
    ScreenQuad q = ToScreen(b.frame, b.frame.Min(), b.frame.size, map);
    j["buttons"].push_back(
        {{"caption", b.caption}, {"x", q.cx}, {"y", q.cy}, {"w", q.w}, {"h", q.h}, {"path", b.object->Path()}});
  }
  for (auto& t : r.texts) j["texts"].push_back(t.text);
  // Narration goes before speech, each with its last text only; a role with nothing on screen adds
  // no entry.
  for (StoryRole role : {StoryRole::Narration, StoryRole::Talk})
    if (const ScreenReading::Text* said = r.Last(role)) j["live"].push_back(said->text);
  j["popup"] = r.popup;
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace lumi
