// Line breaking with the packaged font pins the lines that labels have always had: for a table
// of texts (Korean, Latin pairs that kern, runs of spaces, empty lines, words wider than the line,
// marks, invalid bytes, long texts) the same lines at the same widths as recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/render.h"
#include "engine_fixture.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

std::string Repeat(std::string_view s, std::size_t bytes) {
  std::string out;
  while (out.size() + s.size() <= bytes) out.append(s);
  return out;
}

// The lines as "begin+length@width", or for many lines their count and a signature.
std::string Shown(const std::vector<TextLine>& lines) {
  std::string out;
  if (lines.size() > 12) {
    uint64_t h = 1469598103934665603ull;
    for (auto& l : lines) {
      h = HashBytes(&l.begin, sizeof l.begin, h);
      h = HashBytes(&l.length, sizeof l.length, h);
      h = HashBytes(&l.width, sizeof l.width, h);
    }
    return std::to_string(lines.size()) + " lines #" + std::to_string(h % 1000000007);
  }
  for (auto& l : lines) {
    if (!out.empty()) out += ' ';
    out += std::to_string(l.begin) + '+' + std::to_string(l.length) + '@' + std::to_string(static_cast<int>(l.width));
  }
  return out;
}

class FontLayout : public testing::EngineTest {
 protected:
  void SetUp() override {
    testing::EngineTest::SetUp();
    std::string error;
    ASSERT_TRUE(frame.Render(engine, error)) << error;
  }
  OffscreenFrame frame{450, 800};
};

TEST_F(FontLayout, LinesAreTheRecordedOnes) {
  const std::string statements = Repeat("평상시 말투에서도 귀여움이 느껴지는 남자 (점심은 먹었어?) ", 9000);
  const std::string one_word = Repeat("언제든나를지켜줄수있을것같은든든한남자", 9000);
  struct Case {
    std::string text;
    int px;
    bool bold;
    int wrap;
    const char* lines;
  } cases[] = {
      {"", 32, false, 400, "0+0@0"},
      {"평상시 말투에서도 귀여움이 느껴지는 남자", 32, false, 400, "0+38@365 39+19@182"},
      {"평상시 말투에서도 귀여움이 느껴지는 남자", 32, true, 200, "0+9@87 10+15@145 26+12@116 39+19@182"},
      {"평상시 말투에서도 귀여움이 느껴지는 남자", 20, false, 0, "0+58@347"},
      {"AVATAR Wave Toyota LTA WAVY tyvy Yo", 32, false, 120, "0+6@115 7+4@82 12+6@101 19+3@53 23+4@89 28+7@106"},
      {"AVATAR Wave Toyota LTA WAVY tyvy Yo", 28, true, 90,
       "0+5@85 5+1@18 7+4@73 12+6@89 19+3@47 23+4@79 28+4@56 33+2@32"},
      {"가나  다라   마바    사아", 32, false, 100, "0+6@58 8+6@58 17+6@58 27+6@58"},
      {"  앞에 공백 뒤에 공백  ", 32, false, 120, "0+8@74 9+6@58 16+6@58 23+8@74"},
      {"첫 줄\n\n셋째 줄은 조금 길게 써 봅니다\n", 30, false, 150, "0+7@62 8+0@0 9+13@116 23+13@116 37+13@116 51+0@0"},
      {"언제든나를지켜줄수있을것같은든든한남자", 32, false, 150, "0+15@145 15+15@145 30+15@145 45+12@116"},
      {"언제든나를지켜줄수있을것같은든든한남자", 32, false, 1, "19 lines #695883510"},
      {"a언제든나를 지켜줄수있을것같은든든한남자입니다 b", 24, false, 130,
       "0+16@122 17+15@109 32+15@109 47+15@109 62+8@63"},
      {"e\xCC\x81te\xCC\x81 cafe\xCC\x81 na\xC3\xAFve \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 가족", 32, false, 90,
       "0+7@75 8+4@64 12+2@27 15+5@82 20+13@84 34+6@58"},
      // Each byte of an invalid sequence is one unit (drawn as one replacement glyph), as utf8proc reads it.
      {"\xFF\xFE가나다라\xE0\x80\x80마바사아\xED\xA0\x80자차카\xF0\x9F\x92타파하\xC3", 32, false, 100,
       "0+5@87 5+9@87 14+3@87 17+9@87 26+5@87 31+7@87 38+5@87 43+7@87 50+4@58"},
      {"https://example.invalid/a/very/long/address/that/has/no/spaces?at=all&x=1", 24, false, 160,
       "0+13@160 13+15@155 28+13@154 41+13@153 54+12@151 66+7@81"},
      {"(팔불출 인정) 친구들 앞에서도 나를 자랑하느라 바쁜 남자!!! ^^ ♥", 36, true, 260,
       "0+18@197 19+22@238 42+22@238 65+16@172 82+6@79"},
      {statements, 32, false, 400, "219 lines #909533599"},
      {statements, 20, true, 250, "219 lines #22931944"},
      {one_word, 32, false, 400, "230 lines #463122229"},
  };
  SceneRenderer& r = *frame.renderer();
  for (const Case& c : cases) {
    std::vector<TextLine> lines;
    r.LayoutText(c.text, c.px, c.bold, c.wrap, lines);
    EXPECT_EQ(Shown(lines), c.lines) << "{\"" << c.text.substr(0, 60) << "\", " << c.px << ", " << c.bold << ", "
                                     << c.wrap << "}";
  }
}

}  // namespace
}  // namespace lumi
