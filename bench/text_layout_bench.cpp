// What laying out a long text costs: breaking it into lines with every character one unit wide
// (the line breaking alone), and with the window's measuring by the packaged font, as the window
// lays out a label before it rasterises it. Sizes in characters (code points).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/render.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

// A text of `chars` code points: the game's statements one after another, spaced as written, or
// run together into one word wider than any line.
std::string LongText(std::size_t chars, bool spaced) {
  static const char* const kStatements[] = {
      "평상시 말투에서도 귀여움이 느껴지는 남자", "말투에서도 다정하고 예의가 느껴지는 남자",
      "언제든 나를 지켜줄 수 있을 것 같은 든든한 남자", "같이 거리를 걸을때 내 손을 꼭 잡고 걷는 남자",
      "바쁜 와중에도 틈틈이 안부 문자를 보내는 남자 (점심은 먹었어?)"};
  std::string out;
  std::size_t n = 0;
  for (std::size_t k = 0; n < chars; ++k) {
    std::string_view s = kStatements[k % 5];
    for (std::size_t i = 0; i < s.size() && n < chars;) {
      auto c = static_cast<unsigned char>(s[i]);
      std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      if (spaced || c != ' ') out.append(s.substr(i, len)), ++n;
      i += len;
    }
    if (spaced && n < chars) out += ' ', ++n;
  }
  return out;
}

struct UnitMeasure : TextMeasure {
  float Width(std::string_view s) override {
    float n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
  }
};

void BM_BreakLinesUnit(benchmark::State& state, bool spaced) {
  const std::string text = LongText(static_cast<std::size_t>(state.range(0)), spaced);
  UnitMeasure unit;
  std::vector<TextLine> lines;
  for (auto _ : state) {
    lines.clear();
    BreakLines(text, 24, unit, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK_CAPTURE(BM_BreakLinesUnit, spaced, true)->Arg(1000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BreakLinesUnit, one_word, false)
    ->Arg(1000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

// The window's layout of a label 400 pixels wide at 32 pixels, measured by SDL_ttf.
void BM_LayoutTextFont(benchmark::State& state, bool spaced) {
  EngineOptions o;
  o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
  Engine engine(o);
  std::string error;
  if (!engine.Init(error)) return state.SkipWithError(error.c_str());
  OffscreenFrame frame(450, 800);
  if (!frame.Render(engine, error)) return state.SkipWithError(error.c_str());
  const std::string text = LongText(static_cast<std::size_t>(state.range(0)), spaced);
  std::vector<TextLine> lines;
  for (auto _ : state) {
    lines.clear();
    frame.renderer()->LayoutText(text, 32, false, 400, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK_CAPTURE(BM_LayoutTextFont, spaced, true)->Arg(1000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LayoutTextFont, one_word, false)
    ->Arg(1000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lumi
