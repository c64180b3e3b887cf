// The date's wording: every narration line, partner line, choice label and place name, read from
// content/text/date/<group>.json. A group file maps scene names to entries keyed by step; an entry
// is a text, a list of labels, or an object of variants by partner type ("1", "2", "3"), by the
// partner's sex ("m" a man, "w" a woman) or by both ("1m", "2w" ...). Texts hold slots such as
// {myName}, {yourName} and {style0} … {style29}, filled in one literal pass. A slot may name the
// particle that follows it, {yourName:과}: the particle is chosen by the filled word's last sound.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "date/places.h"

namespace lumi {
class Resources;
}

namespace lumi::date {

// The group files of the date, in load order: those of the scenes every date goes through, then
// each place's (date/places.h), each file once.
namespace groups {
inline constexpr const char* kShared[] = {"room", "food", "home", "result", "datestart"};
constexpr std::size_t Count() {
  std::size_t n = std::size(kShared);
  for (int i = 0; i < kPlaceCount; ++i) {
    bool before = false;
    for (const char* s : kShared) before = before || std::string_view(s) == kPlaceInfo[i].group;
    for (int j = 0; j < i; ++j) before = before || std::string_view(kPlaceInfo[j].group) == kPlaceInfo[i].group;
    n += !before;
  }
  return n;
}
constexpr std::array<const char*, Count()> Make() {
  std::array<const char*, Count()> out{};
  std::size_t n = 0;
  for (const char* s : kShared) out[n++] = s;
  for (const PlaceInfo& p : kPlaceInfo) {
    bool before = false;
    for (std::size_t j = 0; j < n; ++j) before = before || std::string_view(out[j]) == p.group;
    if (!before) out[n++] = p.group;
  }
  return out;
}
}  // namespace groups
inline constexpr std::array<const char*, groups::Count()> kGroups = groups::Make();

struct Partner {
  int32_t type = 0;  // 1 to 3; another value has no type variant
  bool male = false;
};

class Wording {
 public:
  using Value = std::variant<std::string, std::vector<std::string>>;

  // The packaged wording, read once per process. Check ok() / error().
  static const Wording& Packaged(const Resources& resources);

  // Adds one group file's JSON text; false with error() naming the group, scene and key.
  bool AddGroup(const std::string& group, const std::string& json_text);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // The variant of an entry for this partner: nullptr when the entry is missing (recorded in
  // Missing()), or when it varies by type and the partner's type is none of 1 to 3.
  const std::string* Text(std::string_view scene, std::string_view key, Partner p) const;
  const std::vector<std::string>* Labels(std::string_view scene, std::string_view key, Partner p) const;
  bool Has(std::string_view scene, std::string_view key) const;

  // Every "scene/key" asked for and not found, since the process started.
  static const std::set<std::string>& Missing();

 private:
  struct Entry {
    std::map<std::string, Value> variants;  // "" for an entry without variants
  };
  const Value* Find(std::string_view scene, std::string_view key, Partner p) const;
  std::map<std::string, Entry, std::less<>> entries_;  // "scene/key"
  std::set<std::string> scenes_;
  std::string error_;
};

// The entries a screen looked up lately, as the wording answered them (null for a missing one),
// and the lines it filled lately: a script asks for the lines of the step under way on every
// frame of the step, and the wording does not change while the game runs. The oldest are
// replaced first.
class RecentLookUps {
 public:
  const std::string* Text(const Wording& wording, std::string_view scene, std::string_view key, Partner p);
  const std::vector<std::string>* Labels(const Wording& wording, std::string_view scene, std::string_view key,
                                         Partner p);
  // Writes a text of the wording with its slots filled (see Fill) into `out`: a text without
  // slots as it stands, one with slots as last filled while the names and the style are the same.
  void Fill(std::string& out, const std::string& text, const std::string& myName, const std::string& yourName,
            const std::vector<std::string>& style);

 private:
  struct Filled {
    const std::string* text = nullptr;  // null: an empty entry
    std::string myName, yourName;
    std::vector<std::string> style;
    std::string out;
  };
  std::array<Filled, 4> filled_;
  std::size_t nextFill_ = 0;

  struct Entry {
    const Wording* wording = nullptr;  // null: an empty entry
    std::string scene, key;
    Partner partner;
    bool labels = false;
    const void* found = nullptr;
  };
  Entry* Find(const Wording& wording, std::string_view scene, std::string_view key, Partner p, bool labels);
  Entry& Add(const Wording& wording, std::string_view scene, std::string_view key, Partner p, bool labels);
  std::array<Entry, 8> entries_;
  std::size_t next_ = 0;
};

// The slot names a text may hold.
bool IsSlotName(std::string_view name);
// Whether a particle pair is known by this form: 이/가, 을/를, 은/는, 과/와, 이랑/랑, 으로/로,
// 아/야, 이에요/예요, 이나/나, 이라고/라고, 이라는/라는, 이지만/지만 (either form names the pair).
bool IsParticle(std::string_view particle);
// The form of a particle that follows a word, chosen by the word's last sound: a Hangul syllable by
// its final consonant (ㄹ takes 로 for 으로/로), Latin letters and digits by their spoken ending
// where it is clear. Otherwise (an emoji, a symbol, an unclear ending, an unknown particle) both
// forms: "과(와)", "(이)랑".
std::string Particle(std::string_view word, std::string_view particle);
// Fills the slots of a text in one literal pass: what a slot inserts is never read again. A slot
// {name:particle} inserts the word and the particle's form for it.
std::string Fill(std::string_view text, const std::function<std::string(std::string_view)>& slot);
// Fills a date's text: {myName}, {yourName}, and {styleN} with style[N] ("" past its end).
std::string Fill(std::string_view text, const std::string& myName, const std::string& yourName,
                 const std::vector<std::string>& style);

}  // namespace lumi::date
