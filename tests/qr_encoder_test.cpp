// The QR encoder the page's card uses: every size of text it is given reads back with zbar as the
// same text, in the same version as libqrencode chooses; a text beyond version 40 gives nothing.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "codec/qr_encoder.h"
#include "qr_reader.h"
#include "results/ResultCard.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// The modules as a PNG, eight pixels a module, with the quiet zone of four modules.
bool SavePng(const std::vector<std::uint8_t>& dark, int n, const fs::path& file) {
  // The quiet zone lies on both sides, hence twice kQuiet: a version 1 symbol of 21 modules gives
  // (21 + 8) * 8 = 232 pixels a side.
  constexpr int kScale = 8, kQuiet = 4;
  const int side = (n + 2 * kQuiet) * kScale;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) return false;
  // White goes down first because the loop paints dark modules only; light modules and the quiet
  // zone are what remains of it.
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 255, 255, 255));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)]) {
        SDL_Rect r{(x + kQuiet) * kScale, (y + kQuiet) * kScale, kScale, kScale};
        SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
      }
  const bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

std::string Repeat(const std::string& s, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

TEST(QrEncoder, EveryVersionRangeReadsBackAsItsTextInLibqrencodesVersion) {
  // Without zbarimg, ReadQr returns "" and every comparison below would fail, so the test is
  // skipped instead.
  if (!testing::HaveZbar()) GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
  // The process id keeps test processes running at the same time out of each other's pictures.
  const fs::path dir = fs::temp_directory_path() / ("lumicel-qr-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"one letter: version 1", "A"},
      {"a store address: two blocks", "https://apps.example.kr/store/apps/details?id=kr.lumicel.idealtype"},
      {"past version 6: the version information", Repeat("lumicel ", 17)},
      {"past version 9: a 16-bit count, short and long blocks", Repeat("나의 이상형은 누구일까? ", 14)},
      {"a large symbol: many blocks and alignment patterns", Repeat("lumicel, idealtype; ", 48)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int n = 0;
    const std::vector<std::uint8_t> dark = qr::Encode(c.text, n);
    // Both checks must stop the test: SavePng indexes n * n modules without looking at the
    // vector's size.
    ASSERT_GT(n, 0);
    ASSERT_EQ(dark.size(), static_cast<std::size_t>(n * n));
    int theirs = 0;
    // Only the side length is compared, not the modules; it fixes the version, as side = 17 + 4 *
    // version.
    card::QrModules(c.text, theirs);
    EXPECT_EQ(n, theirs);
    const fs::path file = dir / ("qr-" + std::to_string(n) + ".png");
    ASSERT_TRUE(SavePng(dark, n, file)) << IMG_GetError();
    EXPECT_EQ(testing::ReadQr(file), c.text);
  }
  // With an error code, a failed clean-up does not throw and so cannot fail the test.
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(QrEncoder, VersionFortyIsTheLimit) {
  // Starts at a value neither call should leave, so 177 and then 0 must come from Encode.
  int n = -1;
  EXPECT_EQ(qr::Encode(std::string(2331, 'x'), n).size(), 177u * 177u);
  EXPECT_EQ(n, 177);
  // One byte more than fits: n has to drop from 177 to 0, not keep the last size.
  EXPECT_TRUE(qr::Encode(std::string(2332, 'x'), n).empty());
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace lumi
