/*
 * Turns a result into a shareable picture and message. ShareResult has StatementsFor narrow the
 * chosen answers to three, then Save runs Build to lay the card out as draw items and gives them
 * to the painter before the message goes to the engine. Positions are in card units from the
 * bottom left with y growing upward, and boxes are placed by their centres. Text items only view
 * strings and the picture item holds a bare pointer, so the strings and the portrait must live
 * until painting is done.
 */
#include "results/ResultCard.h"

#include <algorithm>
#include <array>

#include "app/card.h"
#include "app/engine.h"
#include "quiz/PlayTest.h"
#include "quiz/statement_banks.h"
#include "results/slot_keys.h"
#include "shell/screen_words.h"

namespace lumi::card {

namespace {

const Color kBack{1.0f, 0.95f, 0.96f, 1};
const Color kInk{0.24f, 0.18f, 0.28f, 1};
const Color kAccent{0.93f, 0.42f, 0.58f, 1};
const Color kWhite{1, 1, 1, 1};

// The pivot of one half makes (cx, cy) the centre of the box: the banner, 120 high at y = 1290,
// covers 1230 to 1350, the card's top edge.
WorldFrame At(float cx, float cy, float w, float h) {
  WorldFrame f;
  f.tx = cx;
  f.ty = cy;
  f.size = {w, h};
  f.pivot = {0.5f, 0.5f};
  return f;
}

DrawItem Panel(float cx, float cy, float w, float h, Color color, float radius = 0) {
  DrawItem it;
  it.kind = DrawKind::Panel;
  it.frame = At(cx, cy, w, h);
  it.min = it.frame.Min();
  it.size = it.frame.size;
  it.color = color;
  it.radius = radius;
  return it;
}

// `text` is passed as a view, so a caller must hand in a string that outlives the item; Build
// keeps such strings in `keep`.
DrawItem Text(std::string_view text, float cx, float cy, float w, float h, int px, Color color, bool bold,
              TextAlign align = TextAlign::MiddleCenter) {
  DrawItem it;
  it.kind = DrawKind::Text;
  it.frame = At(cx, cy, w, h);
  it.min = it.frame.Min();
  it.size = it.frame.size;
  it.color = color;
  it.text = text;
  it.fontSize = px;
  it.bold = bold;
  it.align = align;
  return it;
}

// The QR code of `text` as dark runs on a white square with the usual quiet zone of four
// modules, centred on (cx, cy) and at most `side` units wide.
void AddQr(const std::string& text, float cx, float cy, float side, std::vector<DrawItem>& out) {
  int n = 0;
  const std::vector<uint8_t> dark = QrModules(text, n);
  // Without a code nothing is drawn, not even the white square, and the card still carries the
  // address as text.
  if (n <= 0) return;
  // A module is a whole number of units, so the edges of the dark runs stay even. With side 200
  // and n = 33, 200 / 41 is cut to 4 and the square becomes 164 wide. The largest QR code has 177
  // modules, 185 with its quiet zone, so a side of 200 leaves at least 1 unit for each.
  const float m = std::max(1.0f, static_cast<float>(static_cast<int>(side / static_cast<float>(n + 8))));
  const float whole = m * static_cast<float>(n + 8);
  out.push_back(Panel(cx, cy, whole, whole, kWhite));
  // The corner of the code itself, inside the quiet zone: half of n modules from the centre, while
  // the white square reaches four modules further on each side.
  const float left = cx - m * static_cast<float>(n) / 2, top = cy + m * static_cast<float>(n) / 2;
  for (int y = 0; y < n; ++y) {
    // The loop header has no step: a light module moves x on by one, a dark one moves it past its
    // whole run. Neighbouring dark modules thus become one panel, without seams and with fewer
    // items; seven in a row give one panel 7 * m wide.
    for (int x = 0; x < n;) {
      if (dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)] == 0) {
        ++x;
        continue;
      }
      int end = x;
      while (end < n &&
             dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) + static_cast<std::size_t>(end)] != 0)
        ++end;
      const float w = m * static_cast<float>(end - x);
      // Panel wants a centre, hence the added half width and half height. Rows are subtracted from
      // `top` because row 0 is the uppermost.
      out.push_back(Panel(left + m * static_cast<float>(x) + w / 2, top - m * static_cast<float>(y) - m / 2, w, m,
                          Color::Black()));
      x = end;
    }
  }
}

}  // namespace

std::string TypeLine(int32_t type) {
  // The check comes first so that a words key is only built for a known code, such as
  // "type_line_11" for 11.
  if (!slots::TypeKeyOf(type)) return {};
  return words::Text(words::kResults, "type_line_" + std::to_string(type));
}

int32_t TypeOfPortrait(const Sprite& portrait, int32_t otherwise) {
  if (!portrait) return otherwise;
  const std::string_view key = portrait->key;
  const std::size_t slash = key.find('/');
  if (slash == std::string_view::npos) return otherwise;
  // The part of the key before its first slash must equal a type's key in full; a longer or
  // shorter folder name does not match.
  for (int32_t code : {10, 11, 12, 20, 21, 22})
    if (slots::TypeKeyOf(code) == key.substr(0, slash)) return code;
  return otherwise;
}

std::vector<std::string> StatementsFor(const Resources& resources, int32_t type,
                                       const std::vector<std::string>& chosen) {
  constexpr std::size_t kShown = 3;
  // The names must match the banks of the statements file, and each code must stand beside its own
  // bank.
  static const std::array<std::pair<int32_t, const char*>, 6> kBanks{{{10, "CuteBoyQuest"},
                                                                      {11, "SharpBoyQuest"},
                                                                      {12, "ToughBoyQuest"},
                                                                      {20, "CuteGirlQuest"},
                                                                      {21, "SharpGirlQuest"},
                                                                      {22, "SexyGirlQuest"}}};
  // An unknown code gives an empty list, as does a bank that StatementBank refuses, so the steps
  // below must cope with empty banks.
  auto bank_of = [&resources](int32_t code) {
    for (const auto& [c, name] : kBanks)
      if (c == code)
        return StatementBank(resources, name,
                             static_cast<std::size_t>(code < 20 ? PlayTest::kManBankSize : PlayTest::kWomanBankSize));
    return std::vector<std::string>{};
  };
  auto holds = [](const std::vector<std::string>& bank, const std::string& text) {
    return std::find(bank.begin(), bank.end(), text) != bank.end();
  };
  const std::vector<std::string> own = bank_of(type);
  bool known = false;
  // type / 10 * 10 drops the last digit: 21 gives 20, and the banks of 20, 21 and 22 are searched.
  // One chosen statement found in any of them is enough to treat the answers as worded like the
  // banks.
  for (int32_t code = type / 10 * 10; code < type / 10 * 10 + 3 && !known; ++code) {
    const std::vector<std::string> bank = code == type ? own : bank_of(code);
    known = std::any_of(chosen.begin(), chosen.end(), [&](const std::string& t) { return holds(bank, t); });
  }
  // This also covers banks that could not be loaded: they hold nothing, so the player's own
  // answers are shown unchecked. The minimum keeps the range inside a list shorter than three.
  if (!known && !chosen.empty())
    return {chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(std::min(kShown, chosen.size()))};
  std::vector<std::string> out;
  // The player's answers go first, and a repeated one is taken once. With one fitting answer, the
  // next loop adds two from the bank, skipping the one already there. If the type's own bank is
  // empty, the result may be shorter than three.
  for (const std::string& t : chosen)
    if (out.size() < kShown && holds(own, t) && !holds(out, t)) out.push_back(t);
  for (const std::string& t : own)
    if (out.size() < kShown && !holds(out, t)) out.push_back(t);
  return out;
}

void Build(const Content& c, std::vector<std::string>& keep, std::vector<DrawItem>& out) {
  keep.clear();
  // Six strings are pushed below. Raise the reserve before pushing more than eight, or a
  // reallocation would leave the texts of earlier items dangling. Clearing `keep` likewise ends
  // the use of items built from it before.
  keep.reserve(8);  // the items point into these strings: no reallocation after this
  const float w = kWidth, h = kHeight;
  out.push_back(Panel(w / 2, h / 2, w, h, kBack));
  out.push_back(Panel(w / 2, h - 60, w, 120, kAccent));
  keep.push_back(words::Text(words::kResults, "card_banner"));
  out.push_back(Text(keep.back(), w / 2, h - 60, w - 80, 110, 64, kWhite, true));

  // The portrait on a white frame.
  out.push_back(Panel(w / 2, 890, 640, 640, kWhite, 32));
  if (c.portrait) {
    DrawItem pic;
    pic.kind = DrawKind::Picture;
    pic.frame = At(w / 2, 890, 600, 600);
    pic.min = pic.frame.Min();
    pic.size = pic.frame.size;
    // A bare pointer: the item does not keep the portrait alive, so its owner must stay until the
    // items are painted.
    pic.sprite = c.portrait.get();
    out.push_back(pic);
  }

  keep.push_back(words::Filled(words::kResults, "card_heading", "name", c.name));
  out.push_back(Text(keep.back(), w / 2, 515, w - 80, 90, 60, kInk, true));
  keep.push_back(TypeLine(c.type));
  out.push_back(Text(keep.back(), w / 2, 445, w - 100, 60, 36, kAccent, true));

  std::string lines;
  for (std::size_t i = 0; i < c.statements.size() && i < 3; ++i) {
    if (!lines.empty()) lines += '\n';
    lines += words::Filled(words::kResults, "card_statement", "statement", c.statements[i]);
  }
  keep.push_back(std::move(lines));
  out.push_back(Text(keep.back(), w / 2, 320, w - 120, 170, 32, kInk, false));

  // The foot: the title and the address beside their QR code.
  out.push_back(Panel(w / 2, 110, w, 220, kWhite));
  keep.push_back(words::Text(words::kResults, "card_title"));
  out.push_back(Text(keep.back(), 370, 150, 660, 60, 38, kInk, true, TextAlign::MiddleLeft));
  keep.push_back(c.address);
  out.push_back(Text(keep.back(), 370, 80, 660, 80, 26, kInk, false, TextAlign::MiddleLeft));
  // The code is centred at x = 950 and spans at most 850 to 1050, clear of the text boxes, which
  // end at 700. It also fits the foot panel, which reaches from 0 to 220.
  AddQr(c.address, w - 130, 110, 200, out);
}

std::string Save(Engine& engine, const Content& c) {
  CardPainter* painter = TheCardPainter();
  if (!painter) return {};
  // Both lists stay in this scope until Paint returns, because the items point into `keep`.
  std::vector<std::string> keep;
  std::vector<DrawItem> items;
  Build(c, keep, items);
  std::string error;
  std::string name = "lumicel-" + c.name + ".png";
  std::string path = painter->Paint(engine, items, kWidth, kHeight, name, error);
  if (path.empty()) engine.log().Write("result card: " + error);
  return path;
}

void ShareResult(Engine& engine, const Result& r) {
  const std::string line = words::Filled(words::kResults, "share_line", "name", r.name);
  const std::string& address = engine.settings().OwnStorePageUrl;
  const Content c{r.portrait, r.name, r.type, StatementsFor(engine.resources(), r.type, r.chosen), address};
  // Save runs while the message is put together, so the card's path is known before sharing
  // starts. If painting fails the path is empty, and the line and address are shared without a
  // card.
  const ShareMessage m{line, line, address, Save(engine, c)};
  // Handed to the share sheet, the card was not saved anywhere the player should look for it.
  if (engine.Share(m) != ShareOutcome::Sheet && !m.card.empty())
    engine.Notice(words::Filled(words::kResults, "card_saved", "path", m.card));
}

}  // namespace lumi::card
