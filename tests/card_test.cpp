// The result card: drawn for every type with its portraits and no missing file, at its size, with
// a QR code that reads back as the store address; shared from the result screen with its path and
// from a saved slot's viewer; its statements are those of the person shown, also after a chance pick.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/card.h"
#include "qr_reader.h"
#include "quiz/statement_banks.h"
#include "results/ResultCard.h"
#include "results/slot_keys.h"
#include "results_fixture.h"
#include "sdl/card_painter.h"
#include "sdl/renderer.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

using testing::HaveZbar;
using testing::ReadQr;

// A painter that keeps what the card draws (its texts, its picture) instead of a file.
class KeepingPainter : public CardPainter {
 public:
  std::string Paint(Engine&, const std::vector<DrawItem>& items, int, int, const std::string& name,
                    std::string&) override {
    texts.clear();
    picture.clear();
    for (const DrawItem& it : items) {
      if (it.kind == DrawKind::Text) texts.emplace_back(it.text);
      if (it.kind == DrawKind::Picture && it.sprite) picture = it.sprite->key;
    }
    return "kept/" + name;
  }
  // The card's heading, type line and statement lines.
  std::string Heading() const { return texts.size() > 1 ? texts[1] : ""; }
  std::string Line() const { return texts.size() > 2 ? texts[2] : ""; }
  std::string Statements() const { return texts.size() > 3 ? texts[3] : ""; }
  std::vector<std::string> texts;
  std::string picture;
};

std::string Bulleted(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += (out.empty() ? "· " : "\n· ") + l;
  return out;
}

class ResultCard : public testing::ResultsTest {
 protected:
  void SetUp() override {
    testing::ResultsTest::SetUp();
    dir = fs::temp_directory_path() / ("lumicel-card-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    LoadPoupScipt::SlotType() = 0;
    SetCardPainter(nullptr);
    std::error_code ec;
    if (!std::getenv("LUMICEL_KEEP_CARDS")) fs::remove_all(dir, ec);
    testing::ResultsTest::TearDown();
  }
  // The six banks as the test draws them.
  std::vector<std::string> Bank(int code) {
    static const char* const names[] = {"CuteBoyQuest",  "SharpBoyQuest",  "ToughBoyQuest",
                                        "CuteGirlQuest", "SharpGirlQuest", "SexyGirlQuest"};
    const std::size_t size = code < 20 ? PlayTest::kManBankSize : PlayTest::kWomanBankSize;
    return StatementBank(engine.resources(), names[(code / 10 - 1) * 3 + code % 10], size);
  }
  // Nine answers of a man's test: four cute, three sharp (the third of them chosen twice over
  // nothing: the order is what counts), two tough, mixed as a test mixes them.
  std::vector<std::string> MixedAnswers() {
    const auto cute = Bank(10), sharp = Bank(11), tough = Bank(12);
    return {sharp[4], cute[7], tough[2], cute[1], sharp[9], cute[3], tough[11], sharp[0], cute[20]};
  }
  fs::path dir;
};

TEST_F(ResultCard, StatementsAreTheChosenOnesOfTheTypeShownMadeUpByItsOwnLines) {
  const auto cute = Bank(10), tough = Bank(12), sexy = Bank(22);
  ASSERT_FALSE(cute.empty());
  ASSERT_FALSE(tough.empty());
  const std::vector<std::string> mixed = MixedAnswers();
  const std::vector<std::string> other = testing::NineAnswers("옛 문장");
  struct Case {
    const char* what;
    int type;
    std::vector<std::string> chosen, shown;
  } cases[] = {
      {"the tested type: its chosen statements in answer order", 10, mixed, {cute[7], cute[1], cute[3]}},
      {"a type chosen twice: both, then its first line not chosen", 12, mixed, {tough[2], tough[11], tough[0]}},
      {"a type chosen once with its first line among them", 12, {tough[0], cute[1]}, {tough[0], tough[1], tough[2]}},
      {"a type never chosen: its own first lines", 22, {Bank(20)[0], Bank(21)[0]}, {sexy[0], sexy[1], sexy[2]}},
      {"answers of other wording: the first three as saved", 11, other, {other[0], other[1], other[2]}},
      {"fewer than three of other wording: all of them", 11, {other[0], other[1]}, {other[0], other[1]}},
      {"no answers at all: the type's own lines", 10, {}, {cute[0], cute[1], cute[2]}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(card::StatementsFor(engine.resources(), c.type, c.chosen), c.shown);
  }
}

TEST_F(ResultCard, AfterAChancePickTheCardDescribesThePersonPicked) {
  KeepingPainter painter;
  SetCardPainter(&painter);
  engine.prefs().SetInt("찬스뽑기", 9);  // this opening makes it 10
  ResultPrint::IdeaTypeImage = 10;
  ResultPrint::IdeaAnswers = answers::Encode(MixedAnswers());
  PlayTest::Man() = true;
  Open("결과보기");
  const auto cute = Bank(10), tough = Bank(12);
  Tap("Canvas/ShareButton");
  EXPECT_EQ(painter.Heading(), "나의 이상형은 " + Text("Canvas/Name") + "!");
  EXPECT_EQ(painter.Line(), card::TypeLine(10));
  EXPECT_EQ(painter.Statements(), Bulleted({cute[7], cute[1], cute[3]}));
  auto shares = recorded.shares.Take().first;
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].card, "kept/lumicel-" + Text("Canvas/Name") + ".png");
  EXPECT_EQ(recorded.notices.Take().first.back(), "결과 카드를 저장했어요: " + shares[0].card);

  // A tough man picked by name: his line, his portrait, the two tough statements the player chose
  // and the tough bank's first line; the tested type stays for the save and the date.
  Sprite picked;
  for (const Sprite& s : Result()->ToughBoyImage) {
    bool elsewhere = false;
    for (const auto* list : {&Result()->CuteBoyImage, &Result()->SharpBoyImage})
      for (const Sprite& t : *list) elsewhere = elsewhere || t->name == s->name;
    if (!elsewhere) picked = s;
  }
  ASSERT_TRUE(picked);
  Tap("Canvas/ChanceBox/Gift");
  Type("Canvas/ChanceNamePopUp/Card/Input", picked->name);
  Tap("Canvas/ChanceNamePopUp/Card/PickButton");
  ASSERT_EQ(Text("Canvas/Name"), picked->name);
  Tap("Canvas/ShareButton");
  EXPECT_EQ(painter.Heading(), "나의 이상형은 " + picked->name + "!");
  EXPECT_EQ(painter.Line(), card::TypeLine(12));
  EXPECT_EQ(painter.Statements(), Bulleted({tough[2], tough[11], tough[0]}));
  EXPECT_EQ(painter.picture, picked->key);
  EXPECT_EQ(ResultPrint::IdeaTypeImage, 10);
}

TEST_F(ResultCard, ASavedSlotSharesTheSameCardAndMessage) {
  KeepingPainter painter;
  SetCardPainter(&painter);
  const auto keys_of = [&](const char* type_key) { return engine.resources().SpriteKeysIn(type_key); };
  const std::string sharp = keys_of("남_다정함").front(), tough = keys_of("남_씩씩함").front();
  const std::string sharp_name = sharp.substr(sharp.find('/') + 1), tough_name = tough.substr(tough.find('/') + 1);
  const std::string answers = answers::Encode(MixedAnswers());
  std::string why;
  ASSERT_TRUE(slots::Write(2, {"지민", answers, sharp_name, 11}, why)) << why;
  // Saved after a chance pick: the tested type with a person of another type's pictures.
  ASSERT_TRUE(slots::Write(5, {"하준", answers, tough_name, 11}, why)) << why;
  engine.prefs().SetString(slots::NameKey(7), "빈 곳");  // a name but no answers: nothing to share
  const auto sharp_lines = Bank(11), tough_lines = Bank(12);
  struct Case {
    int slot;
    std::string person, portrait;
    int type;
    std::vector<std::string> statements;
  } cases[] = {{2, sharp_name, sharp, 11, {sharp_lines[4], sharp_lines[9], sharp_lines[0]}},
               {5, tough_name, tough, 12, {tough_lines[2], tough_lines[11], tough_lines[0]}}};
  Open("메인화면");
  Tap("Canvas/LoadButton");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Tap("Canvas/LoadPopUp/Card/Slot" + std::to_string(c.slot));
    ASSERT_TRUE(Active("Canvas/SlotPopUp"));
    Tap("Canvas/SlotPopUp/Card/ShareButton");
    auto shares = recorded.shares.Take().first;
    ASSERT_EQ(shares.size(), 1u);
    const std::string line = "나의 이상형은 " + c.person + "! 당신의 이상형은? ";
    EXPECT_EQ(shares[0].subject, line);
    EXPECT_EQ(shares[0].title, line);
    EXPECT_EQ(shares[0].text, engine.settings().OwnStorePageUrl);
    EXPECT_EQ(shares[0].card, "kept/lumicel-" + c.person + ".png");
    EXPECT_EQ(painter.Heading(), "나의 이상형은 " + c.person + "!");
    EXPECT_EQ(painter.Line(), card::TypeLine(c.type));
    EXPECT_EQ(painter.Statements(), Bulleted(c.statements));
    EXPECT_EQ(painter.picture, c.portrait);
    Tap("Canvas/SlotPopUp/Card/CloseButton");
  }
  Tap("Canvas/LoadPopUp/Card/Slot7");
  TakeSounds();
  Tap("Canvas/SlotPopUp/Card/ShareButton");
  EXPECT_EQ(Clicks(), 1);
  EXPECT_TRUE(recorded.shares.Take().first.empty());
}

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
