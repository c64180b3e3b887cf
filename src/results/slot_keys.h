// The twelve save slots in the preference store: four string keys per slot, and the type codes
// and TypeKeys that a slot's picture is found by.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/resources.h"

namespace lumi {
struct Image;
}

namespace lumi::slots {

constexpr int kCount = 12;
// What a slot button shows while the slot has no name key.
constexpr const char* kEmptyLabel = "빈 슬롯";
// The name stored when nothing was typed.
constexpr const char* kNoName = "이름없음";
// The answer list of the latest finished test, and the copy of the slot being viewed.
constexpr const char* kAnswersKey = "선택문제";
constexpr const char* kViewedAnswersKey = "로드문제";
// How many code points a name field keeps.
constexpr int kNameLimit = 10;

constexpr bool Valid(int n) { return n >= 1 && n <= kCount; }

std::string NameKey(int n);         // "슬롯" + n + "이름": the tester's name
std::string AnswerKey(int n);       // "저장슬롯" + n: the encoded answer list; marks the slot used
std::string PictureNameKey(int n);  // "사진이름" + n: the person's name
std::string TypeCodeKey(int n);     // "사진경로" + n: the type code in decimal

// The six type codes and their TypeKeys (also the folders of the result pictures).
// An unknown code gives nothing.
std::optional<std::string_view> TypeKeyOf(int32_t code);
bool IsTypeKey(std::string_view key);
// A stored type code: decimal digits (an optional minus sign) and nothing else, within 32 bits.
std::optional<int32_t> ParseTypeCode(std::string_view text);
// 1, 2 or 3 for the six codes (the place of the type within its sex).
std::optional<int32_t> TypeNumberOf(int32_t code);

// The label of slot n's button: its name key, or "빈 슬롯".
std::string Label(int n);

// The packaged picture of `key`, found by exact key, or else the image's own neutral fallback
// picture ("ui/portrait_none"), so that an image shows a silhouette rather than a blank panel.
Sprite PictureOrNeutral(Resources& resources, const std::string& key, const Image& image);

struct Record {
  std::string name, answers, personName;
  int32_t typeCode = 0;
  // Also store `answers` under "선택문제" (the latest test's answers, which the store missed).
  bool latestAnswers = false;
};

// Writes the four keys of slot n in one transaction (with "선택문제" when the record asks for
// it): all of them reach the store or none does. On failure `why` says what went wrong.
bool Write(int n, const Record& r, std::string& why);

}  // namespace lumi::slots
