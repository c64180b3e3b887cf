#include "results/ResultCard.h"

#include <algorithm>

#include "app/card.h"
#include "app/engine.h"

namespace lumi::card {

namespace {

const Color kBack{1.0f, 0.95f, 0.96f, 1};
const Color kInk{0.24f, 0.18f, 0.28f, 1};
const Color kAccent{0.93f, 0.42f, 0.58f, 1};
const Color kWhite{1, 1, 1, 1};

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
  if (n <= 0) return;
  const float m = std::max(1.0f, static_cast<float>(static_cast<int>(side / static_cast<float>(n + 8))));
  const float whole = m * static_cast<float>(n + 8);
  out.push_back(Panel(cx, cy, whole, whole, kWhite));
  const float left = cx - m * static_cast<float>(n) / 2, top = cy + m * static_cast<float>(n) / 2;
  for (int y = 0; y < n; ++y) {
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
      out.push_back(Panel(left + m * static_cast<float>(x) + w / 2, top - m * static_cast<float>(y) - m / 2, w, m,
                          Color::Black()));
      x = end;
    }
  }
}

}  // namespace

std::string TypeLine(int32_t type) {
  switch (type) {
    case 10:
      return "웃음이 많고 곁에 있으면 마음이 놓이는 귀여운 남자";
    case 11:
      return "말수는 적어도 눈빛이 또렷한 샤프한 남자";
    case 12:
      return "든든한 어깨로 먼저 손을 내미는 터프한 남자";
    case 20:
      return "작은 일에도 환하게 웃어 주는 귀여운 여자";
    case 21:
      return "똑 부러지고 자기 길을 아는 샤프한 여자";
    case 22:
      return "눈길을 끄는 분위기에 자신감이 넘치는 섹시한 여자";
    default:
      return {};
  }
}

void Build(const Content& c, std::vector<std::string>& keep, std::vector<DrawItem>& out) {
  keep.clear();
  keep.reserve(8);  // the items point into these strings: no reallocation after this
  const float w = kWidth, h = kHeight;
  out.push_back(Panel(w / 2, h / 2, w, h, kBack));
  out.push_back(Panel(w / 2, h - 60, w, 120, kAccent));
  keep.emplace_back("루미셀");
  out.push_back(Text(keep.back(), w / 2, h - 60, w - 80, 110, 64, kWhite, true));

  // The portrait on a white frame.
  out.push_back(Panel(w / 2, 890, 640, 640, kWhite, 32));
  if (c.portrait) {
    DrawItem pic;
    pic.kind = DrawKind::Picture;
    pic.frame = At(w / 2, 890, 600, 600);
    pic.min = pic.frame.Min();
    pic.size = pic.frame.size;
    pic.sprite = c.portrait.get();
    out.push_back(pic);
  }

  keep.push_back("나의 이상형은 " + c.name + "!");
  out.push_back(Text(keep.back(), w / 2, 515, w - 80, 90, 60, kInk, true));
  keep.push_back(TypeLine(c.type));
  out.push_back(Text(keep.back(), w / 2, 445, w - 100, 60, 36, kAccent, true));

  std::string lines;
  for (std::size_t i = 0; i < c.statements.size() && i < 3; ++i) {
    if (!lines.empty()) lines += '\n';
    lines += "· " + c.statements[i];
  }
  keep.push_back(std::move(lines));
  out.push_back(Text(keep.back(), w / 2, 320, w - 120, 170, 32, kInk, false));

  // The foot: the title and the address beside their QR code.
  out.push_back(Panel(w / 2, 110, w, 220, kWhite));
  keep.emplace_back("루미셀 — 당신의 이상형은?");
  out.push_back(Text(keep.back(), 370, 150, 660, 60, 38, kInk, true, TextAlign::MiddleLeft));
  keep.push_back(c.address);
  out.push_back(Text(keep.back(), 370, 80, 660, 80, 26, kInk, false, TextAlign::MiddleLeft));
  AddQr(c.address, w - 130, 110, 200, out);
}

std::string Save(Engine& engine, const Content& c) {
  CardPainter* painter = TheCardPainter();
  if (!painter) return {};
  std::vector<std::string> keep;
  std::vector<DrawItem> items;
  Build(c, keep, items);
  std::string error;
  std::string name = "lumicel-" + c.name + ".png";
  std::string path = painter->Paint(engine, items, kWidth, kHeight, name, error);
  if (path.empty()) engine.log().Write("result card: " + error);
  return path;
}

}  // namespace lumi::card
