/*
 * Loads the engine's notices from JSON, strictly: a missing, empty or unknown key fails the whole
 * load with an error. FillSlot then puts values into the slots of such texts.
 */
#include "app/notices.h"

#include <nlohmann/json.hpp>

#include "app/resources.h"

namespace lumi {

std::optional<EngineNotices> LoadEngineNotices(const std::filesystem::path& file, std::string& error) {
  const std::string name = "text/notices.json";
  std::string text;
  if (file.empty() || !ReadWholeFile(file, text)) {
    error = name + ": the file is missing";
    return std::nullopt;
  }
  // With exceptions off, malformed JSON comes back as a discarded value, tested next.
  auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = name + ": not a JSON object of texts";
    return std::nullopt;
  }
  EngineNotices n;
  const std::pair<const char*, std::string*> keys[] = {
      {"scene_failed", &n.sceneFailed}, {"share_copied", &n.shareCopied}, {"share_failed", &n.shareFailed}};
  for (auto& [key, out] : keys) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string() || it->get_ref<const std::string&>().empty()) {
      error = name + ", " + key + ": expected a text";
      return std::nullopt;
    }
    *out = it->get<std::string>();
  }
  for (auto& [key, _] : doc.items()) {
    bool known = false;
    // Checking the other way round catches a misspelt key, which would otherwise go unnoticed.
    for (auto& k : keys) known = known || key == k.first;
    if (!known) {
      error = name + ", " + key + ": not a notice of the engine";
      return std::nullopt;
    }
  }
  return n;
}

std::string FillSlot(std::string_view text, std::string_view name, std::string_view value) {
  const std::string slot = "{" + std::string(name) + "}";
  std::string out;
  std::size_t i = 0;
  // The search resumes after the slot in `text`, not in `out`, so filling {x} in "a {x}" with
  // "{x}!" gives "a {x}!" and ends.
  for (std::size_t at; (at = text.find(slot, i)) != std::string_view::npos; i = at + slot.size()) {
    out.append(text.substr(i, at - i));
    out.append(value);
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace lumi
