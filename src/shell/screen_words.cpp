/*
 * Looks up screen texts by file and key, reading a file from the content folder when it is first
 * asked for. Text goes through Load, which parses the file with Parse and keeps the result; Filled
 * adds the slot to what Text returns. Failures are logged and end in empty texts.
 */
#include "shell/screen_words.h"

#include <map>
#include <nlohmann/json.hpp>

#include "app/engine.h"
#include "app/log.h"
#include "app/notices.h"
#include "app/resources.h"

namespace lumi::words {

namespace {
using Texts = std::map<std::string, std::string, std::less<>>;

// The reference stays valid while other files are added, as a std::map does not move its entries.
const Texts& Load(std::string_view file) {
  // The content does not change while the game runs: each file is read once per content folder.
  static std::map<std::string, Texts> cache;
  const std::string rel = "text/" + std::string(file) + ".json";
  Engine* e = Engine::Current();
  const std::filesystem::path path = e ? e->resources().FindContent(rel) : std::filesystem::path();
  const std::string cache_key = rel + "|" + path.string();
  if (auto it = cache.find(cache_key); it != cache.end()) return it->second;
  // The entry is made before the file is read, so a failed read is also kept: later calls get the
  // empty list without another attempt or log line.
  Texts& texts = cache[cache_key];
  std::string whole;
  if (path.empty() || !ReadWholeFile(path, whole)) {
    Debug::Log("화면 문구를 읽지 못했습니다: " + rel + ": the file is missing");
    return texts;
  }
  std::string error;
  for (auto& [key, text] : Parse(whole, error)) texts.emplace(key, text);
  if (!error.empty()) Debug::Log("화면 문구를 읽지 못했습니다: " + rel + error);
  return texts;
}
}  // namespace

std::vector<std::pair<std::string, std::string>> Parse(const std::string& json_text, std::string& error) {
  std::vector<std::pair<std::string, std::string>> out;
  // With exceptions off, bad JSON comes back as a discarded value, tested next.
  auto doc = nlohmann::json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = ": not a JSON object of texts";
    return {};
  }
  for (auto& [key, value] : doc.items()) {
    if (!value.is_string()) {
      error = ", " + key + ": expected a text";
      // One value that is not a string drops the whole file, including texts already collected.
      return {};
    }
    out.emplace_back(key, value.get<std::string>());
  }
  return out;
}

const std::string& Text(std::string_view file, std::string_view key) {
  // A lasting empty string, so that a missing key can also return a reference.
  static const std::string none;
  const Texts& texts = Load(file);
  auto it = texts.find(key);
  if (it == texts.end()) return none;
  return it->second;
}

std::string Filled(std::string_view file, std::string_view key, std::string_view slot, std::string_view value) {
  return FillSlot(Text(file, key), slot, value);
}

}  // namespace lumi::words
