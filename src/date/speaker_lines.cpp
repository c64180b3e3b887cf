/*
 * Finds who says a bubble line by working back from the finished text. SpeakerOf takes the partner
 * and names of the running date from DateManager::HandOver(), fetches the wording of each line in
 * the role table and asks Match whether the shown line could have come from it. The first fit in
 * table order gives the speaker; no fit gives "", the partner.
 */
#include "date/speaker_lines.h"

#include "date/DateManager.h"
#include "date/speakers.h"
#include "date/wording.h"

namespace lumi {

// Built on the first call and kept; the entries hold the role table's own pointers, not copies of
// its texts.
const std::vector<OtherSpeaker>& OtherSpeakers() {
  static const std::vector<OtherSpeaker> others = [] {
    std::vector<OtherSpeaker> v;
    v.reserve(date::RoleLines().size());
    for (const date::RoleLine& r : date::RoleLines()) v.push_back({r.scene, r.key, r.role});
    return v;
  }();
  return others;
}

namespace {

// Whether `line` is `text` filled: its literal pieces in order, each slot by its value or (a
// choice) by any text.
bool Match(std::string_view text, std::string_view line, const std::string& myName, const std::string& yourName) {
  while (!text.empty()) {
    std::size_t open = text.find('{');
    std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    std::string_view name = close == std::string_view::npos ? "" : text.substr(open + 1, close - open - 1);
    if (open == std::string_view::npos || close == std::string_view::npos || !date::IsSlotName(name)) {
      std::size_t upto = open == std::string_view::npos ? text.size() : open + 1;
      if (line.substr(0, upto) != text.substr(0, upto)) return false;
      text.remove_prefix(upto);
      line.remove_prefix(upto);
      continue;
    }
    std::string_view literal = text.substr(0, open);
    if (line.substr(0, literal.size()) != literal) return false;
    line.remove_prefix(literal.size());
    text.remove_prefix(close + 1);
    if (name == "myName" || name == "yourName") {
      const std::string& value = name == "myName" ? myName : yourName;
      if (line.substr(0, value.size()) != value) return false;
      line.remove_prefix(value.size());
      continue;
    }
    // Tries the shortest choice first and lets the recursion test the rest: for "{style4}!" and
    // "ab!" it fails at n = 0 and 1 and fits at n = 2.
    for (std::size_t n = 0; n <= line.size(); ++n)  // a choice: any text
      if (Match(text, line.substr(n), myName, yourName)) return true;
    return false;
  }
  // Text left over in the line means it only begins like the wording.
  return line.empty();
}

}  // namespace

bool FillsWording(std::string_view text, std::string_view line, const std::string& myName,
                  const std::string& yourName) {
  return Match(text, line, myName, yourName);
}

std::string SpeakerOf(const Resources& resources, std::string_view line) {
  // An empty line would otherwise fit a wording made of nothing but choices.
  if (line.empty()) return "";
  const date::Wording& wording = date::Wording::Packaged(resources);
  date::Partner partner{DateManager::HandOver().yourType, DateManager::HandOver().Male};
  for (const OtherSpeaker& o : OtherSpeakers())
    if (const std::string* text = wording.Text(o.scene, o.key, partner))
      if (FillsWording(*text, line, DateManager::HandOver().myName, DateManager::HandOver().yourName)) return o.speaker;
  return "";
}

}  // namespace lumi
