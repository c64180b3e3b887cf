// The caret of a focused text field as the window draws it: in an empty field (its placeholder
// shown) it stands where the first character typed will appear, whatever the field's alignment.
#include <gtest/gtest.h>

#include <string>

#include "app/render.h"
#include "engine_fixture.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kCream = 0xFFF6F0, kInk = 0x4A2C3A;

struct Span {
  int x0 = 1 << 30, x1 = -1;
  bool any() const { return x1 >= 0; }
};

class Caret : public testing::EngineTest {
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
  // The columns of the pixels that `keep` accepts, the field showing `text`, with the caret or not.
  template <typename Keep>
  Span Columns(const std::string& text, bool caret, Keep keep) {
    GameObject* field = engine.FindPath("Canvas/Field");
    field->input->text = text;
    DrawOptions opt;
    opt.focused = caret ? field : nullptr;
    opt.overlays = false;
    frame.Redraw(engine, opt, true);
    Span s;
    for (int y = 0; y < frame.surface()->h; ++y)
      for (int x = 0; x < frame.surface()->w; ++x)
        if (keep(frame.Pixel(x, y))) s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
    return s;
  }
  OffscreenFrame frame{450, 800};
};

TEST_F(Caret, AnEmptyFieldsCaretStandsWhereTheFirstCharacterWillAppear) {
  for (const char* align : {"left", "center", "right"}) {
    Show(align);
    // The caret is drawn solid; the placeholder only faded.
    Span caret = Columns("", true, [](uint32_t c) { return c == kInk; });
    // The first character is drawn at once, though its colour has just changed from the faded
    // placeholder's.
    Span glyph = Columns("가", false, [](uint32_t c) { return c != kWhite && c != kCream; });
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

}  // namespace
}  // namespace lumi
