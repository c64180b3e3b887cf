// The result card: a 1080 x 1350 picture of a result to share — the portrait, the name, "나의
// 이상형은 …!", the type's one line, three of the chosen statements, the game's title and its
// store address as text and as a QR code. Built as a draw list and painted by the front-end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/render.h"
#include "app/resources.h"

namespace lumi {

class Engine;

namespace card {

constexpr int kWidth = 1080, kHeight = 1350;

struct Content {
  Sprite portrait;                      // may be null: the frame stays empty
  std::string name;                     // the person's name
  int32_t type = 0;                     // 10-12 a man, 20-22 a woman
  std::vector<std::string> statements;  // the chosen statements; the first three are shown
  std::string address;                  // the store address, printed and encoded
};

// The QR code of a text (medium error correction): `width` x `width` modules, row by row, 1 for
// dark. Empty with width 0 when the text cannot be encoded or the build has no encoder.
std::vector<uint8_t> QrModules(const std::string& text, int& width);

// The type's one line ("" for an unknown code).
std::string TypeLine(int32_t type);

// The card's items. The texts point into `keep`, which must outlive the items.
void Build(const Content& c, std::vector<std::string>& keep, std::vector<DrawItem>& out);

// Builds the card and has the front-end's painter save it. Returns the file's path, or "" when
// there is no painter or it failed (the reason is logged).
std::string Save(Engine& engine, const Content& c);

}  // namespace card
}  // namespace lumi
