// Text on the screens stays readable: every label drawn over a plain colour (no picture behind
// it) keeps a contrast of 4.5:1 against what it is drawn on, 3:1 for large text.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>

#include "engine_fixture.h"

namespace lumi {
namespace {

double Channel(float c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(const Color& c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }
double Contrast(const Color& a, const Color& b) {
  double x = Luminance(a), y = Luminance(b);
  if (x < y) std::swap(x, y);
  return (x + 0.05) / (y + 0.05);
}
Color Over(const Color& top, const Color& under) {
  const float a = top.a;
  return {top.r * a + under.r * (1 - a), top.g * a + under.g * (1 - a), top.b * a + under.b * (1 - a), 1};
}
std::string Hex(const Color& c) {
  char s[8];
  std::snprintf(s, sizeof s, "#%02X%02X%02X", static_cast<int>(std::lround(c.r * 255)),
                static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
  return s;
}

TEST(Contrast, TheFormulaGivesTheKnownRatios) {
  EXPECT_NEAR(Contrast({1, 1, 1, 1}, {0, 0, 0, 1}), 21.0, 1e-9);
  EXPECT_NEAR(Contrast({1, 1, 1, 1}, {1, 1, 1, 1}), 1.0, 1e-9);
  // The light rose the buttons once had, under white text: too pale to read.
  EXPECT_NEAR(Contrast({1, 1, 1, 1}, {1.0f, 122 / 255.0f, 156 / 255.0f, 1}), 2.47, 0.01);
}

// Large text: 44 canvas units, or 35 in bold (about 24 and 19 pixels on a phone 390 points wide).
bool Large(const Label& l) { return l.fontSize >= 44 || (l.bold && l.fontSize >= 35); }

// Walks a tree with what lies under each object: the screen's cream, the plain colour panels
// above it, or nothing known once a picture is drawn beneath.
void Check(const GameObject& o, std::optional<Color> under, std::vector<std::string>& bad) {
  if (o.image && o.image->enabled) {
    if (o.image->sprite || !o.image->fallback.empty())
      under.reset();
    else if (under)
      under = Over(o.image->color, *under);
  }
  if (o.label && o.label->enabled && o.label->color.a >= 0.05f && under) {
    const Color text = Over(o.label->color, *under);
    const double ratio = Contrast(text, *under), need = Large(*o.label) ? 3.0 : 4.5;
    if (ratio < need) {
      std::ostringstream s;
      s << o.Path() << " \"" << o.label->text << "\" " << Hex(text) << " on " << Hex(*under) << " size "
        << o.label->fontSize << ": " << ratio << " < " << need;
      bad.push_back(s.str());
    }
  }
  for (auto& c : o.children()) Check(*c, under, bad);
}

TEST(Contrast, EveryLabelOnAPlainColourIsReadable) {
  Engine engine(testing::TestOptions());
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  int scenes = 0;
  for (const std::string& name : testing::SceneNames()) {
    ASSERT_TRUE(engine.LoadSceneNow(name, error)) << error;
    ++scenes;
    std::vector<std::string> bad;
    const Color cream{1.0f, 246 / 255.0f, 240 / 255.0f, 1};  // what the window is cleared to
    for (auto& r : engine.Roots()) Check(*r, cream, bad);
    for (const std::string& b : bad) ADD_FAILURE() << name << ": " << b;
  }
  EXPECT_GT(scenes, 0);
}

}  // namespace
}  // namespace lumi
