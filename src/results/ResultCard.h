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

// The type whose folder holds a portrait ("남_다정함/민준" is 11), or `otherwise` for a portrait
// outside the six folders or none.
int32_t TypeOfPortrait(const Sprite& portrait, int32_t otherwise);

// The three statements a card of `type` shows: those of `chosen` that belong to the type's bank,
// in answer order; when fewer than three do (a chance pick of a person of another type), the
// type's own statements make up the rest, in bank order. When none of `chosen` belongs to any
// bank of the type's sex (answers of other wording), the first three of `chosen` as they are.
// Without any answers, the type's own first three.
std::vector<std::string> StatementsFor(const Resources& resources, int32_t type,
                                       const std::vector<std::string>& chosen);

// The card's items. The texts point into `keep`, which must outlive the items.
void Build(const Content& c, std::vector<std::string>& keep, std::vector<DrawItem>& out);

// Builds the card and has the front-end's painter save it. Returns the file's path, or "" when
// there is no painter or it failed (the reason is logged).
std::string Save(Engine& engine, const Content& c);

// A result as a screen shows it: the portrait, the person's name, the type the person belongs to
// and the statements the player chose, in answer order.
struct Result {
  Sprite portrait;
  std::string name;
  int32_t type = 0;
  std::vector<std::string> chosen;
};

// Shares a result: the message "나의 이상형은 …! 당신의 이상형은?" with the store address, and
// the card beside it when the front-end can paint one (its path in the share and a notice).
void ShareResult(Engine& engine, const Result& r);

}  // namespace card
}  // namespace lumi
