/*
 * Turns slot numbers into store keys and type codes into TypeKeys, and saves a slot under those
 * keys. One table of six codes answers the lookups in both directions, and TypeNumberOf relies on
 * it to refuse unknown codes. Write builds its entries with the same key functions that Label
 * reads through, so a saved name shows on the slot's button. Write needs a current engine with an
 * open store.
 */
#include "results/slot_keys.h"

#include <array>
#include <charconv>
#include <utility>

#include "app/engine.h"
#include "app/object.h"
#include "app/prefs.h"

namespace lumi::slots {

namespace {
constexpr std::array<std::pair<int32_t, std::string_view>, 6> kTypes{{
    {10, "남_귀여움"},
    {11, "남_다정함"},
    {12, "남_씩씩함"},
    {20, "여_귀여움"},
    {21, "여_청순함"},
    {22, "여_섹시함"},
}};
}  // namespace

std::string NameKey(int n) { return "슬롯" + std::to_string(n) + "이름"; }
std::string AnswerKey(int n) { return "저장슬롯" + std::to_string(n); }
std::string PictureNameKey(int n) { return "사진이름" + std::to_string(n); }
std::string TypeCodeKey(int n) { return "사진경로" + std::to_string(n); }

std::optional<std::string_view> TypeKeyOf(int32_t code) {
  for (auto& [c, key] : kTypes)
    if (c == code) return key;
  return std::nullopt;
}

bool IsTypeKey(std::string_view key) {
  for (auto& t : kTypes)
    if (t.second == key) return true;
  return false;
}

std::optional<int32_t> ParseTypeCode(std::string_view text) {
  int32_t v = 0;
  const char* end = text.data() + text.size();
  auto r = std::from_chars(text.data(), end, v);
  // from_chars stops at the first character that does not fit, so "12a" is refused because the end
  // was not reached; a number beyond 32 bits sets ec.
  if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

std::optional<int32_t> TypeNumberOf(int32_t code) {
  // The check comes first because the remainder alone would accept other numbers: 13 would give 4.
  // For 22 the result is 3.
  if (!TypeKeyOf(code)) return std::nullopt;
  return code % 10 + 1;
}

Sprite PictureOrNeutral(Resources& resources, const std::string& key, const Image& image) {
  if (!key.empty() && resources.HasSprite(key)) return resources.LoadSprite(key);
  if (!image.fallback.empty() && resources.HasSprite(image.fallback)) return resources.LoadSprite(image.fallback);
  return nullptr;
}

std::string Label(int n) {
  const std::string key = NameKey(n);
  // A stored name that is empty is shown as it is; the empty-slot label stands for a missing key.
  return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetString(key) : std::string(kEmptyLabel);
}

bool Write(int n, const Record& r, std::string& why) {
  if (!Valid(n)) {
    why = "슬롯 번호가 1에서 12 사이가 아닙니다: " + std::to_string(n);
    return false;
  }
  Engine* engine = Engine::Current();
  if (!engine || !engine->prefs().IsOpen()) {
    why = "저장소가 열려 있지 않습니다";
    return false;
  }
  PreferenceStore& store = engine->prefs();
  // Not PlayerPrefs::Transaction: a save must not go on key by key when the transaction
  // itself could not be opened.
  if (!store.Begin()) {
    why = "저장 시작 실패: " + store.LastError();
    return false;
  }
  const std::pair<std::string, std::string> entries[] = {
      {NameKey(n), r.name},
      {AnswerKey(n), r.answers},
      {PictureNameKey(n), r.personName},
      {TypeCodeKey(n), std::to_string(r.typeCode)},
  };
  auto write = [&](const std::string& key, const std::string& value) {
    if (store.SetString(key, value)) return true;
    why = key + " 저장 실패: " + store.LastError();
    // Undoes the keys already written in this transaction; the message is taken first, while
    // LastError still tells of the failed write.
    store.Rollback();
    return false;
  };
  for (auto& [key, value] : entries)
    if (!write(key, value)) return false;
  if (r.latestAnswers && !write(kAnswersKey, r.answers)) return false;
  if (!store.Commit()) {
    why = "저장 확정 실패: " + store.LastError();
    return false;
  }
  return true;
}

}  // namespace lumi::slots
