#include "date/wording.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/log.h"
#include "app/resources.h"

namespace lumi::date {

namespace {

using json = nlohmann::json;

std::set<std::string>& MissingSet() {
  static std::set<std::string> missing;
  return missing;
}

const char* const kVariantKeys[] = {"m", "w", "1", "2", "3", "1m", "1w", "2m", "2w", "3m", "3w"};

bool IsVariantKey(const std::string& k) {
  for (const char* v : kVariantKeys)
    if (k == v) return true;
  return false;
}

// Checks the slots of one text; returns a message for the first bad one.
std::string CheckSlots(const std::string& text) {
  std::size_t i = 0;
  while ((i = text.find_first_of("{}", i)) != std::string::npos) {
    if (text[i] == '}') return "a '}' without its '{'";
    std::size_t close = text.find('}', i + 1);
    if (close == std::string::npos) return "a '{' without its '}'";
    std::string_view name(text.data() + i + 1, close - i - 1);
    if (!IsSlotName(name)) return "unknown slot {" + std::string(name) + "}";
    i = close + 1;
  }
  return "";
}

}  // namespace

bool IsSlotName(std::string_view name) {
  if (name == "myName" || name == "yourName") return true;
  constexpr std::string_view pre = "style";
  if (name.substr(0, pre.size()) != pre || name.size() == pre.size() || name.size() > pre.size() + 2) return false;
  std::string_view digits = name.substr(pre.size());
  if (digits.size() == 2 && digits[0] == '0') return false;
  int n = -1;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() && n >= 0 && n < 30;
}

std::string Fill(std::string_view text, const std::function<std::string(std::string_view)>& slot) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    std::string_view name = text.substr(open + 1, close - open - 1);
    if (!IsSlotName(name)) {  // not a slot: copied as it stands
      out.append(text.substr(i, close + 1 - i));
      i = close + 1;
      continue;
    }
    out.append(text.substr(i, open - i));
    out.append(slot(name));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

std::string Fill(std::string_view text, const std::string& myName, const std::string& yourName,
                 const std::vector<std::string>& style) {
  return Fill(text, [&](std::string_view name) -> std::string {
    if (name == "myName") return myName;
    if (name == "yourName") return yourName;
    std::size_t n = std::stoul(std::string(name.substr(5)));
    return n < style.size() ? style[n] : std::string();
  });
}

bool Wording::AddGroup(const std::string& group, const std::string& json_text) {
  auto fail = [&](const std::string& where, const std::string& why) {
    if (error_.empty()) error_ = "text/date/" + group + ".json" + (where.empty() ? "" : ", " + where) + ": " + why;
    return false;
  };
  json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("", "not valid JSON");
  if (!doc.is_object()) return fail("", "not an object of scenes");
  for (auto& [scene, keys] : doc.items()) {
    if (scenes_.count(scene)) return fail(scene, "the scene is written in two files");
    scenes_.insert(scene);
    if (!keys.is_object()) return fail(scene, "not an object of keys");
    for (auto& [key, value] : keys.items()) {
      const std::string where = scene + "/" + key;
      auto one = [&](const json& v, Value& out) -> bool {
        if (v.is_string()) {
          std::string why = CheckSlots(v.get<std::string>());
          if (!why.empty()) return fail(where, why);
          out = v.get<std::string>();
          return true;
        }
        if (v.is_array() && !v.empty()) {
          std::vector<std::string> labels;
          for (auto& e : v) {
            if (!e.is_string() || e.get_ref<const std::string&>().empty())
              return fail(where, "a label list holds only non-empty texts");
            std::string why = CheckSlots(e.get<std::string>());
            if (!why.empty()) return fail(where, why);
            labels.push_back(e.get<std::string>());
          }
          out = std::move(labels);
          return true;
        }
        return fail(where, "expected a text or a list of labels");
      };
      Entry entry;
      if (value.is_object()) {
        bool typed = false;
        for (auto& [vk, vv] : value.items()) {
          if (!IsVariantKey(vk)) return fail(where, "unknown variant \"" + vk + "\"");
          typed = typed || (vk != "m" && vk != "w");
          if (!one(vv, entry.variants[vk])) return false;
        }
        // Every partner finds a variant: each type by itself or for both sexes, or both sexes.
        for (const char* s : {"m", "w"}) {
          if (!typed) {
            if (!entry.variants.count(s)) return fail(where, std::string("no variant \"") + s + "\"");
            continue;
          }
          for (const char* t : {"1", "2", "3"})
            if (!entry.variants.count(std::string(t) + s) && !entry.variants.count(t))
              return fail(where, std::string("no variant for type ") + t + " (" + s + ")");
        }
      } else if (!one(value, entry.variants[""])) {
        return false;
      }
      entries_[where] = std::move(entry);
    }
  }
  return true;
}

const Wording::Value* Wording::Find(std::string_view scene, std::string_view key, Partner p) const {
  std::string full = std::string(scene) + "/" + std::string(key);
  auto it = entries_.find(full);
  if (it == entries_.end()) {
    if (MissingSet().insert(full).second) Debug::Log("데이트 문구가 없습니다: " + full);
    return nullptr;
  }
  const auto& v = it->second.variants;
  if (auto plain = v.find(""); plain != v.end()) return &plain->second;
  const std::string sex = p.male ? "m" : "w";
  bool typed = false;
  for (auto& [k, _] : v) typed = typed || (k != "m" && k != "w");
  if (!typed) return &v.at(sex);
  if (p.type < 1 || p.type > 3) return nullptr;
  const std::string t = std::to_string(p.type);
  if (auto both = v.find(t + sex); both != v.end()) return &both->second;
  return &v.at(t);
}

const std::string* Wording::Text(std::string_view scene, std::string_view key, Partner p) const {
  const Value* v = Find(scene, key, p);
  if (!v) return nullptr;
  if (auto* s = std::get_if<std::string>(v)) return s;
  std::string full = std::string(scene) + "/" + std::string(key) + " (a text)";
  if (MissingSet().insert(full).second) Debug::Log("데이트 문구가 목록입니다: " + full);
  return nullptr;
}

const std::vector<std::string>* Wording::Labels(std::string_view scene, std::string_view key, Partner p) const {
  const Value* v = Find(scene, key, p);
  if (!v) return nullptr;
  if (auto* l = std::get_if<std::vector<std::string>>(v)) return l;
  std::string full = std::string(scene) + "/" + std::string(key) + " (labels)";
  if (MissingSet().insert(full).second) Debug::Log("데이트 선택지가 목록이 아닙니다: " + full);
  return nullptr;
}

bool Wording::Has(std::string_view scene, std::string_view key) const {
  return entries_.count(std::string(scene) + "/" + std::string(key)) != 0;
}

const std::set<std::string>& Wording::Missing() { return MissingSet(); }

const Wording& Wording::Packaged(const Resources& resources) {
  // The content does not change while the game runs: each set of files is read once.
  static std::map<std::string, std::unique_ptr<Wording>> cache;
  std::string first = resources.FindContent(std::string("text/date/") + kGroups[0] + ".json").string();
  auto& slot = cache[first];
  if (slot) return *slot;
  slot = std::make_unique<Wording>();
  // Each group is taken whole or not at all: a missing or damaged file blanks its own lines,
  // and the files after it are read as usual. The first fault is kept in error().
  for (const char* group : kGroups) {
    std::string rel = std::string("text/date/") + group + ".json";
    auto file = resources.FindContent(rel);
    std::ifstream in(file, std::ios::binary);
    if (file.empty() || !in) {
      if (slot->error_.empty()) slot->error_ = rel + ": the file is missing";
      Debug::Log("데이트 문구를 읽지 못했습니다: " + rel + ": the file is missing");
      continue;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Wording part;
    part.scenes_ = slot->scenes_;
    if (!part.AddGroup(group, ss.str())) {
      if (slot->error_.empty()) slot->error_ = part.error_;
      Debug::Log("데이트 문구를 읽지 못했습니다: " + part.error_);
      continue;
    }
    slot->entries_.merge(part.entries_);
    slot->scenes_ = std::move(part.scenes_);
  }
  return *slot;
}

}  // namespace lumi::date
