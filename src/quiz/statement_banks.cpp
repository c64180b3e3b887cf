#include "quiz/statement_banks.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/log.h"
#include "app/resources.h"

namespace lumi {

namespace {

constexpr const char* kFile = "text/statements.json";

struct Parsed {        // NOLINT(bugprone-exception-escape): its implicit members throw nothing
  nlohmann::json doc;  // discarded when the file could not be read as JSON
  std::string why;     // set when the file is unusable as a whole
};

// Files already read, by path: the content does not change while the game runs.
const Parsed& Read(const std::filesystem::path& file) {
  static std::map<std::filesystem::path, std::unique_ptr<Parsed>> cache;
  auto& slot = cache[file];
  if (slot) return *slot;
  slot = std::make_unique<Parsed>();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    slot->why = "열 수 없습니다";
    return *slot;
  }
  slot->doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (slot->doc.is_discarded())
    slot->why = "JSON 형식이 아닙니다";
  else if (!slot->doc.is_object())
    slot->why = "묶음 이름별 목록이 아닙니다";
  return *slot;
}

}  // namespace

std::vector<std::string> StatementBank(const Resources& resources, const std::string& bank, std::size_t size) {
  const std::filesystem::path file = resources.FindContent(kFile);
  if (file.empty()) {
    Debug::Log(std::string("문장 파일이 없습니다: ") + kFile);
    return {};
  }
  const Parsed& p = Read(file);
  if (!p.why.empty()) {
    Debug::Log("문장 파일을 쓸 수 없습니다 (" + p.why + "): " + file.string());
    return {};
  }
  auto it = p.doc.find(bank);
  if (it == p.doc.end() || !it->is_array() || it->size() != size) {
    Debug::Log("문장 묶음 " + bank + "에 문장 " + std::to_string(size) + "개가 있어야 합니다: " + file.string());
    return {};
  }
  std::vector<std::string> out;
  out.reserve(size);
  for (const auto& e : *it) {
    if (!e.is_string() || e.get_ref<const std::string&>().empty()) {
      Debug::Log("문장 묶음 " + bank + "에 빈 문장이나 문자열이 아닌 항목이 있습니다: " + file.string());
      return {};
    }
    out.push_back(e.get<std::string>());
  }
  return out;
}

}  // namespace lumi
