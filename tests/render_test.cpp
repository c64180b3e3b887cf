// The renderer the window and the screenshots share: every scene draws, parts land where their
// transforms put them, texts wrap and align with the packaged font, missing pictures are named,
// and an unchanged frame is neither drawn nor rasterised again.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "app/ad_sdk.h"
#include "app/data_dir.h"
#include "app/render.h"
#include "engine_fixture.h"
#include "protocol_client.h"
#include "sdl/mixer_audio.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
// The background colour a frame has where nothing was drawn, as 0xRRGGBB. Probes compare against
// it to show that a part is absent, so a scene in which a part must be seen needs another colour
// there.
constexpr uint32_t kCream = 0xFFF6F0;

// Wraps a comma-separated list of JSON objects in a stretched root, so tests reach their parts as
// "Canvas/Name". An empty string gives an empty child list, which is still valid JSON.
std::string Canvas(const std::string& children) {
  return R"({"objects": [{"name": "Canvas", "rect": {"stretch": true},
    "components": [{"class": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}],
    "children": [)" +
         children + "]}]}";
}

// An inclusive pixel box. It starts inverted, with minima at 2^30 and maxima at -1, so the first
// pixel found sets all four sides, and any() stays false while none was found. As both ends are
// inclusive, y1 - y0 is the height less one.
struct Ink {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool any() const { return x1 >= 0; }
};

// The box of every pixel that is not the background.
Ink InkOf(const OffscreenFrame& f) {
  Ink ink;
  for (int y = 0; y < f.surface()->h; ++y)
    for (int x = 0; x < f.surface()->w; ++x)
      if (f.Pixel(x, y) != kCream) {
        // Both ends are updated for the same pixel, without an else, because the first pixel found
        // is the minimum and the maximum at once.
        ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
        ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
      }
  return ink;
}

// Holds one frame beside the engine for the whole test, so a test that calls Show several times
// draws scene after scene with the same renderer, and whatever the previous scene left must be
// painted over.
class Render : public testing::EngineTest {
 protected:
  void Show(const std::string& children) { Load(Canvas(children)); }
  // The ASSERT leaves this helper and not the test that called it: after a failed draw the test
  // goes on to its pixel checks, with the error already recorded.
  void Draw() {
    std::string error;
    ASSERT_TRUE(frame.Render(engine, error)) << error;
  }
  // The canvas is 720 x 1280 units here (450 / 0.625 and 800 / 0.625), with y pointing up. A
  // centred part at (x, y) therefore lands at pixel (225 + 0.625x, 400 - 0.625y); the probes in
  // the tests below are worked out this way.
  OffscreenFrame frame{450, 800};  // 0.625 pixels per canvas unit
};

// Every scene of the game draws offscreen with all its files found, and draws something.
TEST(RenderScenes, EverySceneFileRendersWithoutAMissingFile) {
  // Counted so that the test fails, rather than passing with nothing checked, when the list of
  // scenes comes back empty.
  int count = 0;
  for (const std::string& name : testing::SceneNames()) {
    Engine engine(testing::TestOptions());
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow(name, error)) << error;
    for (int i = 0; i < 3; ++i) engine.Tick();
    OffscreenFrame frame;
    ASSERT_TRUE(frame.Render(engine, error)) << name << ": " << error;
    // The streamed message is evaluated only when the check fails, that is when the list has an
    // entry, so front() is not called on an empty list.
    EXPECT_TRUE(frame.renderer()->problems().empty()) << name << ": " << frame.renderer()->problems().front();
    std::set<uint32_t> colours;
    // Every seventh pixel in both directions, 65 x 115 samples, is enough to tell a drawn scene
    // from a blank one. The threshold of three rules out the background with a single flat panel
    // on it, which gives two colours.
    for (int y = 0; y < 800; y += 7)
      for (int x = 0; x < 450; x += 7) colours.insert(frame.Pixel(x, y));
    EXPECT_GE(colours.size(), 3u) << name << " draws (almost) a single colour";
    ++count;
  }
  EXPECT_GT(count, 0);
}

// Every text the game can show has its glyphs in the packaged font (no empty boxes on screen).
TEST(RenderScenes, EveryTextOfTheGameHasGlyphsInThePackagedFont) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  OffscreenFrame frame;
  // The fonts are opened by the first Render and not by the engine's Init, so an empty canvas is
  // drawn once before the renderer is asked about glyphs.
  ASSERT_TRUE(engine.LoadSceneFromText("빈화면", Canvas(""), error)) << error;
  ASSERT_TRUE(frame.Render(engine, error)) << error;
  // A std::function declared ahead of its value, because the lambda captures it by reference in
  // order to call itself.
  std::function<void(const nlohmann::json&, bool, const std::string&)> walk;
  int texts = 0;
  // With all_strings set, every string value below j counts as shown. Without it strings are
  // passed over until a "label" or "input" object turns up, since a scene also holds names,
  // classes and paths that are not put on screen. Object keys are not checked in either mode.
  walk = [&](const nlohmann::json& j, bool all_strings, const std::string& where) {
    if (j.is_string()) {
      if (!all_strings) return;
      ++texts;
      // Both weights are asked for every text, whichever one it is shown in, because regular and
      // bold come from two font files that may cover different characters.
      for (bool bold : {false, true}) {
        std::u32string missing = frame.renderer()->MissingGlyphs(j.get<std::string>(), bold);
        EXPECT_TRUE(missing.empty()) << where << ": \"" << j.get<std::string>() << "\" has " << missing.size()
                                     << " character(s) the font lacks, first U+" << std::hex
                                     << static_cast<uint32_t>(missing.empty() ? 0 : missing[0]);
      }
      return;
    }
    if (j.is_array())
      for (auto& v : j) walk(v, all_strings, where);
    if (j.is_object())
      for (auto& [k, v] : j.items()) {
        // The is_object test keeps out a plain value that happens to be stored under one of these
        // keys. For a real label only its text and placeholder are walked; "children" and other
        // keys go through the else branch, which is how nested objects are reached.
        bool shown = all_strings || ((k == "label" || k == "input") && v.is_object());
        if (shown && !all_strings) {
          for (const char* field : {"text", "placeholder"})
            if (v.contains(field)) walk(v[field], true, where + "/" + field);
        } else {
          walk(v, all_strings, where);
        }
      }
  };
  // Parsing with exceptions off turns malformed JSON into a discarded value. That is neither
  // string, array nor object, so walk returns without counting anything for it.
  auto read = [](const fs::path& p) { return nlohmann::json::parse(std::ifstream(p), nullptr, false); };
  fs::path content = fs::path(LUMICEL_SOURCE_DIR) / "content";
  // Scene files are taken from this one folder and walked selectively; the text folder below is
  // searched with its subfolders, and every string in it is taken as shown.
  for (auto& e : fs::directory_iterator(content / "scenes"))
    if (e.path().extension() == ".json") walk(read(e.path()), false, e.path().filename().string());
  for (auto& e : fs::recursive_directory_iterator(content / "text"))
    if (e.path().extension() == ".json") walk(read(e.path()), true, e.path().filename().string());
  // The promo titles are taken from the settings the engine has loaded, so the file name here
  // serves just as a label in the failure message.
  for (auto& p : engine.settings().promos) walk(p.title, true, "settings.json");
  // Guards against a walk that finds next to nothing, for instance after the layout of the files
  // changed, and would pass without testing the font.
  EXPECT_GT(texts, 100);
}

// Where a part is drawn follows its transform, its flags and the tree order.
TEST_F(Render, PartsAreDrawnWhereTheirTransformsPutThem) {
  // A pixel of the 450 x 800 frame and the exact colour expected there. Because the comparison is
  // exact, probes are kept a few pixels away from edges, where smoothing could mix colours.
  struct Probe {
    int x, y;
    uint32_t colour;
  };
  struct Case {
    const char* what;
    std::string children;
    std::vector<Probe> probes;
  };
  const std::string red = R"("image": {"color": "#FF0000"})";
  // Half of a 200-unit side is 62.5 pixels, so 58 from the centre is inside and 70 outside. Turned
  // by 90 degrees, 400 x 40 reaches 125 pixels up and down but 12.5 sideways. Halved, the 200
  // square reaches 31, short of the probe at 45. Anchored at [0, 0], the lower left, position 100
  // becomes pixel (62, 737). A radius of 60 is 37.5 pixels, which clears the point 61 out on both
  // axes but not the middle of the left edge. In eight-digit colours the last pair is the alpha.
  std::vector<Case> cases = {
      {"a panel fills its rect",
       R"({"name": "P", "rect": {"size": [200, 200]}, )" + red + "}",
       {{225, 400, 0xFF0000}, {225 + 58, 400 - 58, 0xFF0000}, {225 + 70, 400, kCream}}},
      {"an inactive object is not drawn",
       R"({"name": "P", "active": false, "rect": {"size": [200, 200]}, )" + red + "}",
       {{225, 400, kCream}}},
      {"nor are the children of one",
       R"({"name": "Parent", "active": false, "children": [{"name": "P", "rect": {"size": [200, 200]}, )" + red + "}]}",
       {{225, 400, kCream}}},
      {"a disabled image is not drawn",
       R"({"name": "P", "rect": {"size": [200, 200]}, "image": {"color": "#FF0000", "enabled": false}})",
       {{225, 400, kCream}}},
      {"a transparent colour draws nothing",
       R"({"name": "P", "rect": {"size": [200, 200]}, "image": {"color": "#FF000000"}})",
       {{225, 400, kCream}}},
      {"later objects are drawn on top",
       R"({"name": "A", "rect": {"size": [200, 200]}, )" + red +
           R"(}, {"name": "B", "rect": {"size": [100, 100]}, "image": {"color": "#0000FF"}})",
       {{225, 400, 0x0000FF}, {225 + 50, 400, 0xFF0000}}},
      {"rotation turns the rect about its pivot",
       R"({"name": "P", "rect": {"size": [400, 40], "rot": 90}, )" + red + "}",
       {{225, 400 - 100, 0xFF0000}, {225, 400 + 100, 0xFF0000}, {225 + 100, 400, kCream}}},
      {"scale shrinks it about its pivot",
       R"({"name": "P", "rect": {"size": [200, 200], "scale": [0.5, 0.5, 1]}, )" + red + "}",
       {{225, 400, 0xFF0000}, {225 + 45, 400, kCream}}},
      {"a child moves with its parent",
       R"({"name": "Parent", "rect": {"pos": [200, 0], "size": [10, 10]}, "children": [
          {"name": "P", "rect": {"pos": [0, 300], "size": [100, 100]}, )" +
           red + "}]}",
       {{225 + 125, 400 - 188, 0xFF0000}, {225, 400 - 188, kCream}}},
      {"anchors place it in the parent's rect",
       R"({"name": "P", "rect": {"anchor": [0, 0], "pos": [100, 100], "size": [100, 100]}, )" + red + "}",
       {{62, 737, 0xFF0000}, {225, 400, kCream}}},
      {"rounded corners leave the corner pixels clear",
       R"({"name": "P", "rect": {"size": [200, 200]}, "image": {"color": "#FF0000", "radius": 60}})",
       {{225, 400, 0xFF0000}, {225 - 61, 400 - 61, kCream}, {225 - 61, 400, 0xFF0000}}},
      {"a picture is tinted by its colour",
       R"({"name": "P", "rect": {"stretch": true}, "image": {"sprite": "bg/00", "color": "#000000"}})",
       {{225, 400, 0x000000}, {20, 20, 0x000000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show(c.children);
    Draw();
    // EXPECT rather than ASSERT, so one wrong probe does not hide the others of the case or the
    // cases after it.
    for (const Probe& p : c.probes) EXPECT_EQ(frame.Pixel(p.x, p.y), p.colour) << "pixel " << p.x << "," << p.y;
  }

  // Colours beyond [0, 1] in the arithmetic are clamped only when drawn.
  Show(R"({"name": "P", "rect": {"size": [200, 200]}, "image": {"color": "#000000"}})");
  // Set on the object directly. The clamped colour is {1, 0, 0.5, 1}, and 0.5 * 255 = 127.5 rounds
  // up to 0x80, which gives 0xFF0080.
  engine.FindPath("Canvas/P")->image->color = {2.0f, -1.0f, 0.5f, 1.5f};
  Draw();
  EXPECT_EQ(frame.Pixel(225, 400), 0xFF0080u);
}

// Compares the same button before and after the pointer goes down, at its centre for the shade and
// just inside its right edge for the size. The scene has an object with ButtonManager because the
// button's binding refers to that class.
TEST_F(Render, APressedButtonLooksPressed) {
  Show(R"({"name": "Buttons", "components": [{"class": "ButtonManager"}]},
          {"name": "B", "rect": {"size": [400, 200]}, "image": {"color": "#FF7A9C"},
           "button": {"binding": "ButtonManager.MainMove"}})");
  Draw();
  uint32_t normal = frame.Pixel(225, 400);
  // The button is 400 units or 250 pixels wide, so its edge is 125 from the centre and this probe
  // lies 2 pixels within it. Any shrinking by more than 2 pixels a side uncovers the background
  // there.
  EXPECT_EQ(frame.Pixel(225 + 123, 400), 0xFF7A9Cu);  // just inside the edge
  engine.PointerDown(engine.FindPath("Canvas/B"));
  engine.Tick();
  ASSERT_EQ(engine.PressedObject(), engine.FindPath("Canvas/B"));
  Draw();
  uint32_t pressed = frame.Pixel(225, 400);
  // Shifting by 16 leaves the red channel of 0xRRGGBB, which is enough to compare brightness of
  // one hue.
  EXPECT_LT(pressed >> 16, normal >> 16) << "darker";
  EXPECT_EQ(frame.Pixel(225 + 123, 400), kCream) << "and a little smaller";
}

// Judges the layout by the box of inked pixels alone. The bounds leave a few pixels of slack,
// since a glyph rarely fills its cell right up to the side.
TEST_F(Render, TextWrapsAndAlignsInsideTheLabelRect) {
  const std::string long_text =
      "두 문장 중에서 더 끌리는 쪽을 하나씩 골라 주세요. 아홉 번 고르면 나의 이상형이 나와요.";
  // The text is pasted into JSON unescaped, so it must not contain a bare quote, and a line break
  // has to arrive as the two characters backslash and n, written "\\n" in C++.
  auto label = [&](const std::string& text, const char* align, bool wrap) {
    return R"({"name": "L", "rect": {"size": [400, 600]}, "label": {"text": ")" + text + R"(", "size": 40,
              "color": "#000000", "align": ")" +
           align + R"(", "wrap": )" + (wrap ? "true" : "false") + "}}";
  };
  // The rect spans x 100..350 and y 212..587 on the 450 x 800 frame.
  Show(label(long_text, "upper-left", true));
  Draw();
  Ink ink = InkOf(frame);
  ASSERT_TRUE(ink.any());
  EXPECT_GE(ink.x0, 100);
  EXPECT_LE(ink.x0, 106) << "left-aligned text starts at the left edge";
  EXPECT_LE(ink.x1, 350) << "wrapped text stays inside the rect";
  EXPECT_LE(ink.y0, 220) << "upper alignment starts at the top";
  // A size of 40 units is 25 pixels, so ink more than 75 pixels high cannot come from one line.
  EXPECT_GT(ink.y1 - ink.y0, 3 * 25) << "several lines";

  Show(label(long_text, "upper-right", true));
  Draw();
  ink = InkOf(frame);
  EXPECT_GE(ink.x1, 344);
  EXPECT_LE(ink.x1, 350) << "right-aligned text ends at the right edge";

  // Without wrapping the line runs past the rect; a line break still breaks.
  Show(label(long_text, "center", false));
  Draw();
  ink = InkOf(frame);
  // Centred text that is too long sticks out on both sides, so the left edge of the ink falls
  // outside the rect as well.
  EXPECT_LT(ink.x0, 100);
  // 40 pixels lies between the height of one 25-pixel line and that of two, so the same bound
  // tells them apart here and in the check for the line break.
  EXPECT_LT(ink.y1 - ink.y0, 40) << "one line";
  Show(label("가나\\n다라", "center", false));
  Draw();
  ink = InkOf(frame);
  EXPECT_GT(ink.y1 - ink.y0, 40) << "two lines";
  // The middle of the ink is compared with the middle of the frame, which is also the middle of
  // the rect. A block whose first line was centred, with the second hanging below it, would miss
  // by more than the 6 pixels allowed.
  EXPECT_NEAR((ink.y0 + ink.y1) / 2.0, 400, 6) << "centred as a block";
}

// The line breaking rules, with every character one unit wide.
TEST(TextLayout, BreaksAtNewlinesAndSpacesAndInsideLongWords) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a Hangul syllable of
  // three bytes is one unit wide, like a letter or a space. Widths in the cases can then be read
  // as numbers of characters.
  struct Unit : TextMeasure {
    float Width(std::string_view s) override {
      float n = 0;
      for (unsigned char c : s) n += (c & 0xC0) != 0x80;
      return n;
    }
  } unit;
  // Filling "가나 다라 마바" greedily at width 5 would leave "마바" alone, so "다라" moves down, as "다라 마바"
  // is exactly 5 wide. At width 4 the pair no longer fits and each word keeps its own line. The
  // rule holds per paragraph: "가 나 다 라" splits in two before the newline. Spaces at a break belong
  // to neither line, even two of them, and a trailing newline yields an empty last line.
  struct Case {
    const char* text;
    // Zero means no wrapping at all. A positive width narrower than one character still puts one
    // on each line, so breaking always makes progress.
    float width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"가나다", 10, {"가나다"}},
      // No word alone on the last line: the word before goes down with it when both fit.
      {"가나 다라 마바", 5, {"가나", "다라 마바"}},
      {"조금만 기다리고 있어^^", 11, {"조금만", "기다리고 있어^^"}},
      {"가 나 다 라\n마바사 아", 6, {"가 나", "다 라", "마바사 아"}},
      {"가나 다라 마바", 4, {"가나", "다라", "마바"}},
      {"가나다라 마바사아", 5, {"가나다라", "마바사아"}},
      {"가나 다라 마바", 2, {"가나", "다라", "마바"}},
      {"가나다라마바", 4, {"가나다라", "마바"}},
      {"가나  다라", 3, {"가나", "다라"}},
      {"a\nb", 10, {"a", "b"}},
      {"a\n", 10, {"a", ""}},
      {"가나 다라 마바", 0, {"가나 다라 마바"}},
      {"가나다", 0.5f, {"가", "나", "다"}},
  };
  for (const Case& c : cases) {
    std::vector<TextLine> out;
    BreakLines(c.text, c.width, unit, out);
    std::vector<std::string> got;
    // A TextLine is a byte offset and a length into the original string, so the text has to be cut
    // out of the same c.text that was passed in.
    for (auto& l : out) got.emplace_back(std::string_view(c.text).substr(l.begin, l.length));
    EXPECT_EQ(got, c.lines) << "\"" << c.text << "\" in " << c.width;
  }
}

TEST_F(Render, AnUnchangedFrameIsNeitherDrawnNorRasterisedAgain) {
  // A screen without motion, with a picture, texts, a see-through card and a turned picture.
  Show(R"({"name": "Back", "rect": {"stretch": true}, "image": {"sprite": "bg/00"}},
          {"name": "Title", "rect": {"pos": [0, 400], "size": [600, 120]}, "label": {"text": "루미셀", "size": 80}},
          {"name": "Card", "rect": {"size": [600, 400]}, "image": {"color": "#FFFFFFC0", "radius": 24}},
          {"name": "Heart", "rect": {"pos": [0, -300], "size": [120, 120], "rot": 20}, "image": {"sprite": "ui/heart"}},
          {"name": "Start", "rect": {"pos": [0, -450], "size": [400, 120]}, "image": {"color": "#FF7A9C", "radius": 30},
           "children": [{"name": "Text", "rect": {"stretch": true}, "label": {"text": "시작하기", "bold": true}}]})");
  engine.SetScreen(450, 800);
  engine.Tick();
  Draw();
  // From here on the test calls the renderer itself instead of frame.Render, to see the return
  // value of Draw and to choose with the third argument whether a frame is forced.
  SceneRenderer& r = *frame.renderer();
  DrawOptions none;
  // The count after the first draw is the baseline; the steps below compare with it and not with
  // zero, as the first frame has to make its textures.
  int64_t made = r.stats().rasterised;
  EXPECT_GT(made, 0);
  EXPECT_FALSE(r.Draw(engine, none)) << "nothing changed";
  engine.Tick();
  EXPECT_FALSE(r.Draw(engine, none)) << "a frame of a still screen";
  EXPECT_TRUE(r.Draw(engine, none, true));
  EXPECT_EQ(r.stats().rasterised, made) << "a forced frame reuses every texture";

  GameObject* title = engine.FindPath("Canvas/Title");
  ASSERT_TRUE(title && title->label);
  title->transform.localPosition.x += 30;
  EXPECT_TRUE(r.Draw(engine, none));
  EXPECT_EQ(r.stats().rasterised, made) << "a move makes no texture";
  title->label->text = "루미셀!";
  EXPECT_TRUE(r.Draw(engine, none));
  // Exactly one more: the text changed, while the other label and the pictures keep the textures
  // they had.
  EXPECT_EQ(r.stats().rasterised, made + 1) << "a new text is made once";
  EXPECT_FALSE(r.Draw(engine, none));

  // A fade over a second, then the text holds still: a couple of textures, not one a frame.
  made = r.stats().rasterised;
  // Alpha falls by 1/120 a step, a little over two of the 255 levels, so the colour differs
  // visibly in every round and each unforced Draw must return true.
  for (int i = 1; i <= 60; ++i) {
    title->label->color.a = 1.0f - i / 60.0f * 0.5f;
    EXPECT_TRUE(r.Draw(engine, none));
  }
  // Forced frames with the colour at rest give the renderer time to settle on a lasting texture.
  // The limit of two leaves room for one used during the fade and one for the final colour.
  for (int i = 0; i < 40; ++i) r.Draw(engine, none, true);
  EXPECT_LE(r.stats().rasterised, made + 2);
  // Once settled, nothing may be pending that would keep asking for another frame.
  EXPECT_FALSE(r.Draw(engine, none));
}

// Drawing only what changed gives the same picture as drawing everything.
TEST_F(Render, ARedrawOfWhatChangedMatchesAFullDraw) {
  Show(R"({"name": "Back", "rect": {"stretch": true}, "image": {"sprite": "bg/00"}},
          {"name": "Dim", "rect": {"stretch": true}, "image": {"color": "#4A2C3A30"}},
          {"name": "Card", "rect": {"pos": [0, 200], "size": [600, 300]}, "image": {"color": "#FFFFFFB0", "radius": 24},
           "children": [{"name": "Text", "rect": {"stretch": true}, "label": {"text": "처음 글", "size": 48}}]},
          {"name": "Heart", "rect": {"pos": [-200, -200], "size": [120, 120], "rot": 15}, "image": {"sprite": "ui/heart"}},
          {"name": "Dot", "rect": {"pos": [200, -300], "size": [40, 40]}, "image": {"color": "#4A2C3A", "radius": 20}},
          {"name": "Over", "rect": {"pos": [0, -450], "size": [300, 100]}, "image": {"color": "#8CC8FF"}})");
  engine.SetScreen(450, 800);
  Draw();
  SceneRenderer& r = *frame.renderer();
  // Looks the object up afresh at each use, because one step takes it out of the tree and puts it
  // back.
  auto at = [&](const char* path) { return engine.FindPath(std::string("Canvas/") + path); };
  struct Step {
    const char* what;
    // True demands that the partial counter goes up. False makes no demand either way: those steps
    // may be drawn whole or in part, and are checked by their pixels alone.
    bool small;  // drawn in part
    std::function<void()> change;
  } steps[] = {
      {"a small move", true, [&] { at("Dot")->transform.localPosition.x -= 30; }},
      {"a new text", true, [&] { at("Card/Text")->label->text = "바뀐 글이 조금 더 길어요"; }},
      {"a turn", true, [&] { at("Heart")->transform.rotation = 42; }},  // on the 3-degree steps of a turning picture
      {"a fade", false, [&] { at("Card")->image->color.a = 0.4f; }},
      {"hidden", true, [&] { at("Heart")->SetActive(false); }},
      {"to the front", false,
       [&] {
         // Detaching and adding again moves the object to the end of the child list, and later
         // children are drawn on top. It is then placed at the centre of "Over", so a redraw that
         // kept the old order would hide the dot.
         GameObject* canvas = engine.FindPath("Canvas");
         canvas->AddChild(canvas->DetachChild(at("Dot")));
         at("Dot")->transform.localPosition = {0, -450, 0};
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // The changes pile up: every step starts from the scene and the picture the previous one left,
    // so an area that was not repainted earlier also shows up later.
    step.change();
    int64_t partial = r.stats().partial;
    ASSERT_TRUE(r.Draw(engine, DrawOptions{}));
    if (step.small) {
      EXPECT_EQ(r.stats().partial, partial + 1) << "drawn in part";
    }
    // A new frame with its own renderer has no earlier picture to build on, so it must draw
    // everything and serves as the reference.
    OffscreenFrame whole(450, 800);
    std::string error;
    ASSERT_TRUE(whole.Render(engine, error)) << error;
    int differ = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 450; ++x) {
        uint32_t a = frame.Pixel(x, y), b = whole.Pixel(x, y);
        // Compares the channels one by one and allows a difference of 2 for rounding in blending.
        // The break counts a pixel once, however many of its channels differ.
        for (int shift : {0, 8, 16})
          if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
            ++differ;
            break;
          }
      }
    EXPECT_EQ(differ, 0);
  }
}

// A text whose colour keeps changing is drawn from one white texture tinted as it changes; it
// shows at every step, as a renderer that has drawn nothing before shows it. So does a new label
// made where a destroyed one of another colour was (it usually takes that one's address), on a
// screen that then holds still.
TEST_F(Render, ATextShowsWhileItsColourChangesAndInTheNextScreen) {
  // The scenes differ in nothing but the colour, so a texture wrongly carried over from one to the
  // next would show as a wrong colour and not as a shifted text.
  auto scene = [](const char* colour) {
    return Canvas(
        R"({"name": "Name", "rect": {"size": [600, 200]}, "label": {"text": "야구장", "size": 80, "color": ")" +
        std::string(colour) + R"("}})");
  };
  Load(scene("#4A2C3A"));
  engine.SetScreen(450, 800);
  Draw();
  // Counts the pixels that differ by more than 3 in some channel from a frame drawn by a renderer
  // made for this one call, which cannot hold a texture from an earlier step.
  auto differ = [&] {
    OffscreenFrame fresh(450, 800);
    std::string error;
    EXPECT_TRUE(fresh.Render(engine, error)) << error;
    int n = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 450; ++x) {
        uint32_t a = frame.Pixel(x, y), b = fresh.Pixel(x, y);
        for (int shift : {0, 8, 16})
          if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) {
            ++n;
            break;
          }
      }
    return n;
  };
  // Finds the label anew on each call and must not be cached, since loading a scene replaces the
  // object it points into.
  auto name = [&] { return &*engine.FindPath("Canvas/Name")->label; };
  ASSERT_TRUE(InkOf(frame).any());
  struct Step {
    const char* what;
    std::function<void()> change;
  } steps[] = {
      {"another colour",
       [&] {
         name()->color = {1, 0.48f, 0.61f, 1};
       }},
      {"half faded", [&] { name()->color.a = 0.5f; }},
      {"faded in again", [&] { name()->color.a = 1; }},
      {"the next screen",
       [&] {
         // The empty scene comes first so that the old label is destroyed before the new one is
         // built, which is what lets the new label land at the same address.
         Load(R"({"objects": []})");
         Load(scene("#FF7A9C"));
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(frame.Redraw(engine, DrawOptions{}));
    // The second call, with nothing changed in between, must report that no frame was needed, also
    // right after a change of colour or scene.
    EXPECT_FALSE(frame.Redraw(engine, DrawOptions{})) << "the screen holds still";
    EXPECT_EQ(differ(), 0);
  }
}

// The animated main menu as the window draws it, frame by frame and only in part, looks exactly
// like the same frames drawn whole: with the new-app notice over it (the pulsing start button
// under the notice is not drawn again) and without, with a toast coming and going.
TEST(RenderMainMenu, DrawnInPartsItLooksExactlyAsDrawnWhole) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  ASSERT_TRUE(engine.LoadSceneNow("메인화면", error)) << error;
  engine.SetScreen(450, 800);
  // Both frames follow one engine. The first redraws what it finds changed, the second is forced
  // to draw everything, so they may differ in method but not in a single pixel.
  OffscreenFrame parts(450, 800), whole(450, 800);
  ASSERT_TRUE(parts.Render(engine, error)) << error;
  ASSERT_TRUE(whole.Render(engine, error)) << error;
  GameObject* notice = engine.FindPath("Canvas/NewAppPopUp");
  GameObject* start = engine.FindPath("Canvas/StartButton");
  ASSERT_TRUE(notice && start);
  SceneRenderer& r = *parts.renderer();
  // An exact comparison, without the tolerance of the tests above, because both renderers have
  // gone through the same frames and hold the same textures.
  auto stale = [&] {
    int differ = 0;
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 450; ++x) differ += parts.Pixel(x, y) != whole.Pixel(x, y);
    return differ;
  };
  // The phases run in this order on the same engine and frames, so each also tests the change from
  // the one before: the toast appearing, the notice closing, the toast being cleared. An empty
  // toast means none.
  struct Phase {
    const char* what;
    bool notice;
    const char* toast;
  } phases[] = {{"with the notice", true, ""},
                {"with a toast", true, "저장했어요"},
                {"the notice closed", false, ""},
                {"the toast gone", false, ""}};
  for (const Phase& phase : phases) {
    SCOPED_TRACE(phase.what);
    notice->SetActive(phase.notice);
    DrawOptions opt;
    opt.toast = phase.toast;
    int64_t partial = r.stats().partial;
    int drawn = 0;
    for (int i = 0; i < 150; ++i) {
      engine.Tick();
      // When the partial renderer sees no change the full one is skipped too, which keeps the two
      // level in the number of frames drawn.
      if (!parts.Redraw(engine, opt)) continue;
      ASSERT_TRUE(whole.Redraw(engine, opt, true));  // the same frame count: the same textures
      ++drawn;
      // Comparing all 360,000 pixels is slow, so it is done on every fifth frame and on the last
      // nine in a row, where a fault on a frame between the fives would show.
      if (i % 5 == 0 || i > 140) {
        ASSERT_EQ(stale(), 0) << "frame " << i;
      }
      // A null pointer stands for a frame drawn whole, which has no list of parts to measure.
      const std::vector<SDL_Rect>* changed = r.ChangedParts();
      if (!changed || i < 40) continue;      // the first frames after a change may be drawn whole
      SDL_Rect button = {45, 286, 361, 94};  // where the start button pulses
      int64_t area = 0;
      bool on_button = false;
      for (const SDL_Rect& c : *changed) {
        // Overlapping rectangles are counted twice, so the sum can overstate the area drawn but
        // not understate it.
        area += static_cast<int64_t>(c.w) * c.h;
        on_button = on_button || SDL_HasIntersection(&c, &button);
      }
      // The limit is 36,000 pixels. The whole start button rectangle is 361 x 94 = 33,934, so
      // redrawing the button fits, but little else of that size does.
      EXPECT_LT(area, 450 * 800 / 10) << "frame " << i << ": only what moves is drawn";
      // Checked just while the notice is up; once it is closed the button is in sight and has to
      // be redrawn as it pulses.
      if (phase.notice) {
        EXPECT_FALSE(on_button) << "frame " << i << ": the button under the notice";
      }
    }
    // Of 150 ticks at most nine may pass without a frame.
    EXPECT_GT(drawn, 140) << "the menu moves every frame";
    EXPECT_GT(r.stats().partial - partial, 100) << "drawn in part";
  }
}

// Where it draws into a surface it knows, the renderer blends a see-through layer itself (by a
// table of what SDL's blend does), fills opaque panels itself (a circle's inside too) and copies
// a picture that keeps changing size from copies scaled once per size. Drawn in part that way,
// every frame has exactly the pixels of the same frame drawn whole by SDL alone, on the window's
// pixel format and on the offscreen one.
TEST_F(Render, ItsOwnBlendingAndScaledCopiesGiveThePixelsOfSdlsDrawing) {
  Show(R"({"name": "Back", "rect": {"stretch": true}, "image": {"sprite": "bg/00"}},
          {"name": "Band", "rect": {"pos": [0, 300], "size": [420, 90]}, "image": {"color": "#FFE3EA", "radius": 30}},
          {"name": "Bar", "rect": {"pos": [0, -380], "size": [300, 40]}, "image": {"color": "#C84B6E"}},
          {"name": "Blush", "rect": {"pos": [150, -120], "size": [300, 300]}, "image": {"color": "#F8C8D4", "radius": 150}},
          {"name": "Heart", "rect": {"pos": [-60, 300], "size": [104, 104]}, "image": {"sprite": "ui/heart"}},
          {"name": "Card", "rect": {"pos": [0, -100], "size": [500, 300]}, "image": {"color": "#FFE3EA80", "radius": 40}},
          {"name": "Dim", "rect": {"stretch": true}, "image": {"color": "#4A2C3AA0"}},
          {"name": "Spark", "rect": {"pos": [150, -120], "size": [64, 64]}, "image": {"sprite": "ui/sparkle"}},
          {"name": "Text", "rect": {"pos": [0, -300], "size": [600, 100]}, "label": {"text": "두근두근", "size": 60}})");
  engine.SetScreen(450, 800);
  engine.Tick();
  GameObject* heart = engine.FindPath("Canvas/Heart");
  GameObject* spark = engine.FindPath("Canvas/Spark");
  GameObject* bar = engine.FindPath("Canvas/Bar");
  ASSERT_TRUE(heart && spark && bar);
  // The destructor takes things down in the order they depend on one another: the scene renderer
  // uses the SDL renderer, which draws into the surface. The explicit reset is needed, since
  // members are destroyed after the destructor's body and the scene would otherwise outlive its
  // SDL renderer. The null checks cover a target left half built by a failed ASSERT.
  struct Target {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    std::unique_ptr<SceneRenderer> scene;
    ~Target() {
      scene.reset();
      if (sdl) SDL_DestroyRenderer(sdl);
      if (surface) SDL_FreeSurface(surface);
    }
  };
  for (Uint32 format : {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888}) {
    SCOPED_TRACE(SDL_GetPixelFormatName(format));
    Target own, plain;  // the renderer as the window has it, and SDL drawing everything
    for (Target* t : {&own, &plain}) {
      t->surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, format);
      ASSERT_TRUE(t->surface);
      t->sdl = SDL_CreateSoftwareRenderer(t->surface);
      ASSERT_TRUE(t->sdl);
      t->scene = std::make_unique<SceneRenderer>(t->sdl);
      std::string error;
      ASSERT_TRUE(t->scene->Init(engine.resources(), error)) << error;
    }
    // The one difference between the two: only this renderer is told its surface and can write the
    // pixels itself. The other goes through SDL for all of its drawing.
    own.scene->SetTarget(own.surface);
    int64_t partial = 0;
    // The engine is not ticked in this loop, so the three scales set below are all that changes
    // from frame to frame.
    for (int i = 0; i < 90; ++i) {
      // The scale swings between 0.88 and 1.12 with a period of about 18 frames, so 90 frames pass
      // through the same range of sizes roughly five times and copies scaled earlier can be used
      // again.
      float s = 1 + 0.12f * std::sin(static_cast<float>(i) * 0.35f);
      heart->transform.localScale = {s, s, 1};
      // Runs opposite to the heart, growing as that shrinks, so both directions occur in the same
      // frame.
      spark->transform.localScale = {2 - s, 2 - s, 1};
      bar->transform.localScale = {s, 1, 1};  // an opaque panel that changes size: filled along its edges
      if (!own.scene->Draw(engine, DrawOptions{}, i == 0)) continue;
      ASSERT_TRUE(plain.scene->Draw(engine, DrawOptions{}, true));  // the same frame count: the same textures
      partial += own.scene->ChangedParts() != nullptr;
      int differ = 0;
      for (int y = 0; y < 800; ++y) {
        // Rows are found through the pitch and not the width, as a surface may pad its rows.
        auto* a =
            reinterpret_cast<const uint32_t*>(static_cast<const char*>(own.surface->pixels) + y * own.surface->pitch);
        auto* b = reinterpret_cast<const uint32_t*>(static_cast<const char*>(plain.surface->pixels) +
                                                    y * plain.surface->pitch);
        // The mask drops the top byte, which is alpha in one format and unused in the other;
        // neither is part of the visible picture.
        for (int x = 0; x < 450; ++x) differ += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
      }
      ASSERT_EQ(differ, 0) << "frame " << i;
    }
    EXPECT_GT(partial, 40) << "drawn in part";
  }
}

// The objects are made with a good sprite and then given names that have no file, one with a
// fallback and one without, so both substitutes are seen in the same frame.
TEST_F(Render, AMissingPictureDrawsItsFallbackOrASilhouetteAndIsNamedOnce) {
  Show(R"({"name": "P", "rect": {"size": [300, 300]}, "image": {"sprite": "ui/heart"}},
          {"name": "Q", "rect": {"pos": [0, 400], "size": [300, 300]}, "image": {"sprite": "ui/heart"}})");
  GameObject* p = engine.FindPath("Canvas/P");
  GameObject* q = engine.FindPath("Canvas/Q");
  p->image->sprite = engine.resources().LoadSprite("ui/없는그림");
  q->image->sprite = engine.resources().LoadSprite("ui/또없는그림");
  q->image->fallback = "ui/heart";
  Draw();
  // A second frame, so a problem reported per frame instead of once would make the list longer
  // than two.
  engine.Tick();
  Draw();
  const auto& problems = frame.renderer()->problems();
  ASSERT_EQ(problems.size(), 2u);
  // The problems are expected in tree order, P before Q.
  EXPECT_NE(problems[0].find("ui/없는그림"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("ui/또없는그림"), std::string::npos) << problems[1];
  EXPECT_NE(frame.Pixel(225, 400), kCream) << "a silhouette stands in";
  // Q sits 400 units up, which is 250 pixels above the centre.
  EXPECT_NE(frame.Pixel(225, 400 - 250), kCream) << "the fallback picture stands in";
  EXPECT_NE(frame.Pixel(225, 400 - 250), frame.Pixel(225, 400));
}

// P has the colour of the background. Drawn as a plain panel, as an image without a sprite is, it
// would be invisible, so a different pixel at its centre proves that the fallback picture was
// used.
TEST_F(Render, AnImageThatLostItsPictureShowsItsFallback) {
  Show(
      R"({"name": "P", "rect": {"size": [300, 300]}, "image": {"sprite": "ui/heart", "fallback": "ui/heart", "color": "#FFF6F0"}},
          {"name": "Q", "rect": {"pos": [0, 400], "size": [300, 300]}, "image": {"color": "#FFF6F0"}})");
  engine.FindPath("Canvas/P")->image->sprite = nullptr;  // as a date with no partner picture leaves it
  Draw();
  EXPECT_NE(frame.Pixel(225, 400), kCream) << "the fallback picture stands in for the lost one";
}

TEST(RenderFiles, AnUnreadablePictureIsNamedWithItsFile) {
  TempDir dir;
  fs::create_directories(dir.path() / "images");
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before the engine looks for it.
  std::ofstream(dir.path() / "images/broken.svg") << "this is not a picture";
  auto opt = testing::TestOptions();
  // The temporary folder is added to the usual roots, so settings and fonts are still found and
  // the broken picture is the sole problem.
  opt.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR, dir.path()};
  Engine engine(opt);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  ASSERT_TRUE(engine.LoadSceneFromText(
      "t", Canvas(R"({"name": "P", "rect": {"size": [300, 300]}, "image": {"sprite": "broken"}})"), error))
      << error;
  OffscreenFrame frame;
  ASSERT_TRUE(frame.Render(engine, error)) << error;
  ASSERT_EQ(frame.renderer()->problems().size(), 1u);
  EXPECT_NE(frame.renderer()->problems()[0].find("broken.svg"), std::string::npos) << frame.renderer()->problems()[0];
  // A picture that cannot be read still leaves something on screen in its place; the frame itself
  // does not fail.
  EXPECT_NE(frame.Pixel(225, 400), kCream);
}

// The single content root holds settings.json and nothing else. That is enough for the engine's
// Init, so the failure comes from Render and can be pinned on the font.
TEST(RenderFiles, AMissingFontIsAnErrorNamingTheFile) {
  TempDir dir;
  std::ofstream(dir.path() / "settings.json") << std::ifstream(fs::path(LUMICEL_CONTENT_DIR) / "settings.json").rdbuf();
  auto opt = testing::TestOptions();
  opt.contentRoots = {dir.path()};
  Engine engine(opt);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  OffscreenFrame frame;
  EXPECT_FALSE(frame.Render(engine, error));
  EXPECT_NE(error.find("NanumSquareRoundR.ttf"), std::string::npos) << error;
}

// A font file that is there but damaged (not a font, or empty) is named, whichever of the two it is.
TEST(RenderFiles, ADamagedFontIsAnErrorNamingThatFile) {
  const fs::path fonts = fs::path(LUMICEL_CONTENT_DIR) / "fonts";
  struct Case {
    const char* damaged;
    const char* bytes;
  } cases[] = {{"NanumSquareRoundB.ttf", "this is no font"},
               {"NanumSquareRoundR.ttf", "this is no font"},
               {"NanumSquareRoundB.ttf", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.damaged) + (*c.bytes ? " (garbage)" : " (empty)"));
    TempDir dir;
    std::ofstream(dir.path() / "settings.json")
        << std::ifstream(fs::path(LUMICEL_CONTENT_DIR) / "settings.json").rdbuf();
    fs::create_directories(dir.path() / "fonts");
    // Writes the damaged bytes under one name and copies the other font intact, so exactly one
    // file is at fault and the error can be held to naming it.
    for (const char* name : {"NanumSquareRoundR.ttf", "NanumSquareRoundB.ttf"})
      if (std::string_view(name) == c.damaged)
        std::ofstream(dir.path() / "fonts" / name) << c.bytes;
      else
        fs::copy_file(fonts / name, dir.path() / "fonts" / name);
    auto opt = testing::TestOptions();
    opt.contentRoots = {dir.path()};
    Engine engine(opt);
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    OffscreenFrame frame;
    EXPECT_FALSE(frame.Render(engine, error));
    EXPECT_NE(error.find("글꼴"), std::string::npos) << error;
    EXPECT_NE(error.find(c.damaged), std::string::npos) << error;
    // The part of the name that tells the healthy font from the damaged one; it must not occur in
    // the message, or a reader would be sent to the wrong file.
    std::string other = std::string_view(c.damaged) == "NanumSquareRoundB.ttf" ? "RoundR" : "RoundB";
    EXPECT_EQ(error.find(other), std::string::npos) << error;
  }
}

// Checks the ads in two ways: by pixels, for what covers what, and by the draw list, for the
// wording. A red panel stands in for the game, to be covered by the full-screen ad and to come
// back after it.
TEST_F(Render, TheAdServiceDrawsItsBannerAndItsFullScreenAd) {
  Show(R"({"name": "P", "rect": {"size": [200, 200]}, "image": {"color": "#FF0000"}})");
  auto banner = engine.ads().CreateBanner("unit", AdSize::SmartBanner, AdPosition::Bottom);
  banner->LoadAd({});
  banner->Show();
  for (int i = 0; i < 40; ++i) engine.Tick();
  ASSERT_TRUE(engine.ads().BannerShown());
  Draw();
  // 110 units are 68.75 pixels, so the strip begins at about y 731. The probe at 780 is inside it
  // and the one at 725 just above.
  EXPECT_EQ(frame.Pixel(300, 800 - 20), 0xFFFFFFu) << "the strip at the bottom";
  EXPECT_EQ(frame.Pixel(300, 800 - 75), kCream) << "110 units high";
  // Builds the draw list anew on every call, without a renderer, and copies out its text items, so
  // it reflects the ads as they stand at that moment.
  auto texts = [&] {
    std::vector<DrawItem> items;
    CollectDrawList(engine, {}, items);
    std::vector<std::string> out;
    for (auto& it : items)
      if (it.kind == DrawKind::Text) out.emplace_back(it.text);
    return out;
  };
  auto has = [](const std::vector<std::string>& v, const char* s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  EXPECT_TRUE(has(texts(), kBannerText));

  auto ad = engine.ads().CreateInterstitial("unit");
  ad->LoadAd({});
  // The full-screen ad gets its ticks between LoadAd and Show, whereas the banner was told to show
  // first and ticked afterwards.
  for (int i = 0; i < 40; ++i) engine.Tick();
  ad->Show();
  ASSERT_TRUE(engine.ads().InterstitialShowing());
  Draw();
  EXPECT_NE(frame.Pixel(225, 400), 0xFF0000u) << "the ad covers the game";
  EXPECT_TRUE(has(texts(), kInterstitialText));
  // The close button's place and the points tested are in canvas units, not pixels: (360, 640) is
  // the centre of the 720 x 1280 canvas, where a press must not close the ad.
  WorldFrame x = AdCloseFrame(engine.CanvasSize());
  EXPECT_TRUE(HitsAdClose(engine, {x.tx, x.ty}));
  EXPECT_FALSE(HitsAdClose(engine, {360, 640}));
  engine.ads().CloseInterstitial();
  // The same point stops counting once the ad is closed, so presses there reach the game again.
  EXPECT_FALSE(HitsAdClose(engine, {x.tx, x.ty}));
  Draw();
  EXPECT_EQ(frame.Pixel(225, 400), 0xFF0000u);
}

// The window's sound, on SDL's silent dummy device.
TEST(WindowAudio, LoopsStreamEffectsTakeChannelsAndAMissingClipIsNamedOnce) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because setenv may invalidate the string getenv returned. Afterwards the
  // pointer is used just to tell whether the variable had been set.
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Engine engine(testing::TestOptions());
  testing::Recorded recorded(engine);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  ASSERT_TRUE(engine.LoadSceneFromText("소리", R"({"objects": [
    {"name": "Music", "components": [{"class": "AudioSource", "fields": {"clip": "music/menu", "loop": true, "volume": 0.6}}]},
    {"name": "Click", "components": [{"class": "AudioSource", "fields": {"clip": "sfx/button"}}]}]})",
                                       error))
      << error;
  auto* music = engine.FindPath("Music")->GetComponent<AudioSource>();
  auto* click = engine.FindPath("Click")->GetComponent<AudioSource>();
  {
    // The block ends this mixer's life before the driver is switched, so the second one opens the
    // audio device from scratch.
    MixerAudio mixer(engine);
    std::string why;
    ASSERT_TRUE(mixer.Open(why)) << why;
    mixer.Play(*music);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "a long loop is streamed as music";
    // Passing -1 reads the volume without changing it. Full volume is 128, so 0.6 gives 76.8,
    // rounded to 77, and 0.25 below gives 32.
    EXPECT_EQ(Mix_VolumeMusic(-1), 77);  // 0.6 of full volume
    music->volume = 0.25f;
    // Changing the source's field does not reach SDL by itself; Update carries it over to the
    // music already playing.
    mixer.Update(*music);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    mixer.Play(*click);
    // With -1 this counts the busy channels. Music is not on a channel, so the effect is the only
    // one.
    EXPECT_EQ(Mix_Playing(-1), 1) << "an effect on a channel";
    mixer.Stop(*click);
    mixer.Stop(*music);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(Mix_PlayingMusic(), 0);

    click->clip = engine.resources().LoadClip("sfx/없는소리");
    // Empties the log gathered so far, so the count below covers the two Play calls alone.
    recorded.logs.Take();
    mixer.Play(*click);
    mixer.Play(*click);
    auto logs = recorded.logs.Take().first;
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("sfx/없는소리"), std::string::npos) << logs[0];
  }
  // No device at all: silent, and nothing fails.
  setenv("SDL_AUDIODRIVER", "no-such-device", 1);
  {
    MixerAudio mixer(engine);
    std::string why;
    EXPECT_FALSE(mixer.Open(why));
    EXPECT_FALSE(why.empty());
    // Play and Stop must be harmless after a failed Open, since a game without sound goes on
    // calling them.
    mixer.Play(*music);
    mixer.Stop(*music);
  }
  // A variable that was not set is removed again instead of being left empty, so later tests in
  // this process see the environment they started with.
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

// Drives the game through its text protocol and then reads the file back as a picture, so both the
// replies and the written size are checked.
TEST(Shot, TheHeadlessShotWritesAPngAtTheWindowsDefaultSize) {
  TempDir dir;
  std::string file = (dir.path() / "메인화면.png").string();
  testing::ProtocolClient game({"--render"});
  EXPECT_EQ(game.Send("frames 2"), nlohmann::json({{"ok", true}}));
  EXPECT_EQ(game.Send("shot " + file), nlohmann::json({{"ok", true}}));
  // A shot that cannot be written answers with an error and leaves the game running: the quit
  // after it is still acknowledged.
  EXPECT_TRUE(game.Send("shot /no/such/folder/x.png").contains("error"));
  EXPECT_EQ(game.Send("quit"), nlohmann::json({{"ok", true}}));
  SDL_Surface* png = IMG_Load(file.c_str());
  ASSERT_NE(png, nullptr) << IMG_GetError();
  EXPECT_EQ(png->w, 450);
  EXPECT_EQ(png->h, 800);
  SDL_FreeSurface(png);
}

}  // namespace
}  // namespace lumi
