// The result card: drawn for every type with its portraits and no missing file, at its size, with
// a QR code that reads back as the store address; shared from the result screen with its path.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/card.h"
#include "results/ResultCard.h"
#include "results_fixture.h"
#include "sdl/card_painter.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

// What `zbarimg --raw` reads in a picture ("" when it reads nothing or is not installed).
std::string ReadQr(const fs::path& png) {
  const std::string cmd = "zbarimg --raw -q '" + png.string() + "' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) out += buf.data();
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

bool HaveZbar() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

class ResultCard : public testing::ResultsTest {
 protected:
  void SetUp() override {
    testing::ResultsTest::SetUp();
    dir = fs::temp_directory_path() / ("lumicel-card-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    SetCardPainter(nullptr);
    std::error_code ec;
    if (!std::getenv("LUMICEL_KEEP_CARDS")) fs::remove_all(dir, ec);
    testing::ResultsTest::TearDown();
  }
  fs::path dir;
};

TEST_F(ResultCard, EveryTypeDrawsWholeAtItsSizeAndItsCodeReadsAsTheAddress) {
  if (!HaveZbar()) GTEST_SKIP() << "zbarimg is not installed (zbar-tools)";
  Open("결과보기");
  ResultPrint* r = Result();
  ASSERT_NE(r, nullptr);
  const std::string address = engine.settings().OwnStorePageUrl;
  ASSERT_FALSE(address.empty());
  const std::array<std::pair<int, const std::vector<Sprite>*>, 6> types{{{10, &r->CuteBoyImage},
                                                                         {11, &r->SharpBoyImage},
                                                                         {12, &r->ToughBoyImage},
                                                                         {20, &r->CuteGirlImage},
                                                                         {21, &r->SharpGirlImage},
                                                                         {22, &r->SexyGirlImage}}};
  for (const auto& [code, list] : types) {
    SCOPED_TRACE(code);
    ASSERT_FALSE(list->empty());
    EXPECT_FALSE(card::TypeLine(code).empty());
    // The first and the last portrait of the type: the longest names sit in neither place on purpose.
    for (const Sprite& portrait : {list->front(), list->back()}) {
      card::Content c{portrait, portrait->name, code, testing::NineAnswers("카드"), address};
      std::vector<std::string> keep;
      std::vector<DrawItem> items;
      card::Build(c, keep, items);
      OffscreenFrame frame(card::kWidth, card::kHeight);
      std::string error;
      ASSERT_TRUE(frame.RenderItems(engine, items, error)) << error;
      for (const std::string& p : frame.renderer()->problems()) ADD_FAILURE() << p;
      for (const DrawItem& it : items) {
        if (it.kind == DrawKind::Text) {
          EXPECT_TRUE(frame.renderer()->MissingGlyphs(it.text, it.bold).empty()) << it.text;
        }
      }
      const fs::path file = dir / ("card-" + std::to_string(code) + "-" + portrait->name + ".png");
      ASSERT_TRUE(frame.SavePng(file.string(), error)) << error;
      SDL_Surface* s = IMG_Load(file.string().c_str());
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->w, card::kWidth);
      EXPECT_EQ(s->h, card::kHeight);
      SDL_FreeSurface(s);
      EXPECT_EQ(ReadQr(file), address);
    }
  }
}

TEST_F(ResultCard, ShareSavesTheCardAndRecordsItsPathBesideTheMessage) {
  // Without a painter the message goes alone, as before.
  OpenResult(21);
  Tap("Canvas/ShareButton");
  auto shares = recorded.shares.Take().first;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].card, "");

  SdlCardPainter painter(dir, /*pictures_folder=*/false);
  SetCardPainter(&painter);
  Tap("Canvas/ShareButton");
  shares = recorded.shares.Take().first;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].text, engine.settings().OwnStorePageUrl);
  ASSERT_FALSE(shares[0].card.empty());
  EXPECT_EQ(fs::path(shares[0].card).parent_path(), dir);
  ASSERT_TRUE(fs::is_regular_file(shares[0].card));
  EXPECT_NE(shares[0].card.find(Text("Canvas/Name")), std::string::npos);
  if (HaveZbar()) {
    EXPECT_EQ(ReadQr(shares[0].card), engine.settings().OwnStorePageUrl);
  }
}

}  // namespace
}  // namespace lumi
