// A focused text field as the window draws it: in an empty field (its placeholder shown) the caret
// stands where the first character typed will appear, whatever the field's alignment; the input
// method's pending text is underlined clear of the glyphs until it is committed.
#include <gtest/gtest.h>

#include <string>

#include "app/render.h"
#include "engine_fixture.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kCream = 0xFFF6F0, kInk = 0x4A2C3A;

// The box of the pixels found.
struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  bool any() const { return x1 >= 0; }
  void Add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
};

class FieldDrawn : public testing::EngineTest {
 protected:
  // A white field of 400 x 60 pixels in the middle of the screen, with a long placeholder.
  void Show(const std::string& align) {
    Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
      {"name": "Field", "rect": {"size": [640, 96]}, "image": {"color": "#FFFFFF"},
       "label": {"size": 40, "color": "#4A2C3A", "align": ")" +
         align + R"("}, "input": {"placeholder": "이름을 정확히 적어 주세요"}}]}]})");
    std::string error;
    ASSERT_TRUE(frame.Render(engine, error)) << error;
  }
  // The pixels of the screen, the field showing `text` and the pending `composition`.
  std::vector<uint32_t> Draw(const std::string& text, const std::string& composition, bool caret) {
    GameObject* field = engine.FindPath("Canvas/Field");
    field->input->text = text;
    field->input->composition = composition;
    DrawOptions opt;
    opt.focused = caret ? field : nullptr;
    opt.overlays = false;
    frame.Redraw(engine, opt, true);
    std::vector<uint32_t> px;
    for (int y = 0; y < frame.surface()->h; ++y)
      for (int x = 0; x < frame.surface()->w; ++x) px.push_back(frame.Pixel(x, y));
    return px;
  }
  template <typename Keep>
  Box Where(const std::vector<uint32_t>& px, Keep keep) {
    Box b;
    int w = frame.surface()->w;
    for (std::size_t i = 0; i < px.size(); ++i)
      if (keep(i)) b.Add(static_cast<int>(i) % w, static_cast<int>(i) / w);
    return b;
  }
  Box Ink(const std::vector<uint32_t>& px) {
    return Where(px, [&](std::size_t i) { return px[i] != kWhite && px[i] != kCream; });
  }
  OffscreenFrame frame{450, 800};
};

TEST_F(FieldDrawn, AnEmptyFieldsCaretStandsWhereTheFirstCharacterWillAppear) {
  for (const char* align : {"left", "center", "right"}) {
    Show(align);
    // The caret is drawn solid; the placeholder only faded.
    std::vector<uint32_t> empty = Draw("", "", true);
    Box caret = Where(empty, [&](std::size_t i) { return empty[i] == kInk; });
    // The first character is drawn at once, though its colour has just changed from the faded
    // placeholder's.
    Box glyph = Ink(Draw("가", "", false));
    ASSERT_TRUE(caret.any() && glyph.any()) << align;
    std::string a = align;
    if (a == "left") {
      EXPECT_NEAR(caret.x0, glyph.x0, 4) << a;
    } else if (a == "center") {
      EXPECT_GE(caret.x0, glyph.x0) << a;
      EXPECT_LE(caret.x1, glyph.x1) << a;
    } else {
      EXPECT_NEAR(caret.x1, glyph.x1, 4) << a;
    }
  }
}

TEST_F(FieldDrawn, ThePendingTextIsUnderlinedClearOfTheGlyphs) {
  Show("left");
  std::vector<uint32_t> typed = Draw("민수", "", false);
  std::vector<uint32_t> composing = Draw("민", "수", false);
  Box underline = Where(typed, [&](std::size_t i) { return typed[i] != composing[i]; });
  Box glyphs = Ink(typed), first = Ink(Draw("민", "", false));
  ASSERT_TRUE(underline.any());
  // Under the pending syllable only, most of its width.
  EXPECT_GT(underline.x0, first.x1);
  EXPECT_GE(underline.x1 - underline.x0, (glyphs.x1 - first.x1) * 6 / 10);
  // Below the glyphs with a blank row between, so that it is not read as a stroke.
  EXPECT_GE(underline.y0, glyphs.y1 + 2);
  EXPECT_LE(underline.y1 - underline.y0, 3);
  // Committed, it goes.
  EXPECT_EQ(Draw("민수", "", false), typed);
}

}  // namespace
}  // namespace lumi
