/*
 * Reads the date's wording from JSON files, picks the variant for the partner's type and sex, and
 * fills its slots with names and choices, each followed by the Korean particle that suits it.
 * Wording::Packaged loads and checks the files once per content location; after that Text and
 * Labels go through Find, which relies on the checks made by AddGroup. RecentLookUps sits in front
 * of both the look-up and the filling and keeps pointers into the Wording, so that object has to
 * stay in place and unchanged. Keys that were asked for in vain gather in one set shared by all
 * Wording objects.
 */
#include "date/wording.h"

#include <charconv>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/log.h"
#include "app/resources.h"

namespace lumi::date {

namespace {

using json = nlohmann::json;

// Doubles as the memory of what has been logged: a message is written only when its key is new
// here, so a step that asks on every frame logs once.
std::set<std::string>& MissingSet() {
  static std::set<std::string> missing;
  return missing;
}

// A letter alone goes by sex, a digit alone is a type for both sexes, and a digit with a letter is
// one type and one sex.
const char* const kVariantKeys[] = {"m", "w", "1", "2", "3", "1m", "1w", "2m", "2w", "3m", "3w"};

bool IsVariantKey(const std::string& k) {
  for (const char* v : kVariantKeys)
    if (k == v) return true;
  return false;
}

// The particle pairs: the form after a final consonant, after a vowel, and after ㄹ.
struct Pair {
  // `both` is the written-out double form, used when the word's ending can't be told.
  std::string_view consonant, vowel, rieul, both;
};
// 으로/로 is the row that needs the ㄹ column: 서울 ends in a consonant yet takes 로, while in the other
// rows ㄹ goes with the consonant form.
constexpr Pair kPairs[] = {
    {"이", "가", "이", "이(가)"},
    {"을", "를", "을", "을(를)"},
    {"은", "는", "은", "은(는)"},
    {"과", "와", "과", "과(와)"},
    {"이랑", "랑", "이랑", "(이)랑"},
    {"으로", "로", "로", "(으)로"},
    {"아", "야", "아", "아(야)"},
    {"이에요", "예요", "이에요", "이에요(예요)"},
    {"이나", "나", "이나", "(이)나"},
    {"이라고", "라고", "이라고", "(이)라고"},
    {"이라는", "라는", "이라는", "(이)라는"},
    {"이지만", "지만", "이지만", "(이)지만"},
};

// A slot may name either form of a pair: 이 and 가 find the same row. Null means the text is no
// particle.
const Pair* FindPair(std::string_view p) {
  for (const Pair& pair : kPairs)
    if (p == pair.consonant || p == pair.vowel) return &pair;
  return nullptr;
}

enum class Ending { kUnclear, kVowel, kConsonant, kRieul };

// The code points of a UTF-8 text (a broken sequence reads as U+FFFD).
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length of the sequence; 0 marks a byte that can't start
    // one.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Also catches a sequence cut off by the end of the text. Stepping on by one byte lets reading
    // pick up again at the next good lead byte.
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte, 0x0F for three bytes. 가 is EA B0 80: 0xA,
    // then 0x2B0, then 0xAC00.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return out;
}

bool IsLatin(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }
bool IsVowelLetter(char32_t c) {
  c = Lower(c);
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// A number's reading ends with its last digit (일, 이, 삼 …), or with the place of its trailing
// zeros (십, 백, 천, 만, 억, 조), or 영 for zero.
Ending NumberEnding(const std::vector<char32_t>& cp, std::size_t end) {
  // Only the run of digits at the end counts, so in "A100" the zeros are counted within "100".
  std::size_t start = end;
  while (start > 0 && IsDigit(cp[start - 1])) --start;
  std::size_t zeros = 0;
  while (zeros < end - start && cp[end - 1 - zeros] == '0') ++zeros;
  if (zeros == end - start) return Ending::kConsonant;  // 영
  if (zeros == 0) {
    switch (cp[end - 1]) {
      case '2':
      case '4':
      case '5':
      case '9':
        return Ending::kVowel;  // 이, 사, 오, 구
      case '1':
      case '7':
      case '8':
        return Ending::kRieul;  // 일, 칠, 팔
      default:
        return Ending::kConsonant;  // 삼, 육
    }
  }
  // 300 has two trailing zeros, is read 삼백 and so takes the consonant form.
  switch (zeros % 4) {
    case 1:
      return Ending::kConsonant;  // 십
    case 2:
      return Ending::kConsonant;  // 백
    case 3:
      return Ending::kConsonant;  // 천
  }
  // Only multiples of four get this far: 4 zeros for 만, 8 for 억, 12 for 조, 16 for 경. 조 alone ends
  // in a vowel; from 20 zeros on the double form is written.
  if (zeros == 12) return Ending::kVowel;                      // 조
  return zeros <= 16 ? Ending::kConsonant : Ending::kUnclear;  // 만, 억, 경
}

// A word in Latin letters: clear when it ends in a vowel said as one (a, i, o, u, y, a doubled
// or paired vowel such as "ee", "oe") or in m, n, ng or l; an ending such as "e" after a
// consonant ("Jane", "Mike"), "r", "s" or "t" is read either way.
Ending LatinEnding(const std::vector<char32_t>& cp, std::size_t end) {
  char32_t last = Lower(cp[end - 1]);
  // 0 when the last letter stands alone or follows something that isn't Latin, so a lone "e" or
  // "g" stays unclear. `end` must be at least 1, which EndingOf ensures by returning early on an
  // empty word.
  char32_t before = end >= 2 && IsLatin(cp[end - 2]) ? Lower(cp[end - 2]) : 0;
  switch (last) {
    case 'a':
    case 'i':
    case 'o':
    case 'u':
    case 'y':
      return Ending::kVowel;
    case 'e':
      return before && IsVowelLetter(before) ? Ending::kVowel : Ending::kUnclear;
    case 'm':
    case 'n':
      return Ending::kConsonant;
    case 'g':
      return before == 'n' ? Ending::kConsonant : Ending::kUnclear;
    case 'l':
      return Ending::kRieul;
    default:
      return Ending::kUnclear;
  }
}

Ending EndingOf(std::string_view word) {
  std::vector<char32_t> cp = CodePoints(word);
  if (cp.empty()) return Ending::kUnclear;
  char32_t c = cp.back();
  if (c >= 0xAC00 && c <= 0xD7A3) {
    // Hangul syllables are laid out in runs of 28, one for each final consonant, with 0 for none
    // and 8 for ㄹ. 별 is U+BCC4, 4292 past the start, and 4292 % 28 = 8; 서 gives 0, a vowel ending.
    int final = static_cast<int>((c - 0xAC00) % 28);
    return final == 0 ? Ending::kVowel : final == 8 ? Ending::kRieul : Ending::kConsonant;
  }
  if (IsDigit(c)) return NumberEnding(cp, cp.size());
  if (IsLatin(c)) return LatinEnding(cp, cp.size());
  return Ending::kUnclear;
}

// Splits "name:particle"; the particle is empty without a colon.
std::pair<std::string_view, std::string_view> SplitSlot(std::string_view slot) {
  std::size_t colon = slot.find(':');
  // Without a colon the particle's data() is null; "myName:" gives an empty particle whose data()
  // is not. IsSlot and Fill tell the two apart by that, so "myName:" is refused as a slot.
  if (colon == std::string_view::npos) return {slot, {}};
  return {slot.substr(0, colon), slot.substr(colon + 1)};
}

bool IsSlot(std::string_view slot) {
  auto [name, particle] = SplitSlot(slot);
  return IsSlotName(name) && (particle.data() == nullptr || IsParticle(particle));
}

// Checks the slots of one text; returns a message for the first bad one.
std::string CheckSlots(const std::string& text) {
  // Braces have no escape in a wording: each one must belong to a known slot. The search resumes
  // after the closing brace, so a '}' found here has no partner. An empty result means the text
  // passed.
  std::size_t i = 0;
  while ((i = text.find_first_of("{}", i)) != std::string::npos) {
    if (text[i] == '}') return "a '}' without its '{'";
    std::size_t close = text.find('}', i + 1);
    if (close == std::string::npos) return "a '{' without its '}'";
    std::string_view name(text.data() + i + 1, close - i - 1);
    if (!IsSlot(name)) return "unknown slot {" + std::string(name) + "}";
    i = close + 1;
  }
  return "";
}

}  // namespace

bool IsSlotName(std::string_view name) {
  if (name == "myName" || name == "yourName") return true;
  constexpr std::string_view pre = "style";
  // Allows one or two characters after "style". With the checks below, style5 and style29 pass
  // while style05, style30 and style100 don't.
  if (name.substr(0, pre.size()) != pre || name.size() == pre.size() || name.size() > pre.size() + 2) return false;
  std::string_view digits = name.substr(pre.size());
  if (digits.size() == 2 && digits[0] == '0') return false;
  int n = -1;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // The end pointer must reach the last character, or "style1x" would pass as 1.
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() && n >= 0 && n < 30;
}

bool IsParticle(std::string_view particle) { return FindPair(particle) != nullptr; }

std::string Particle(std::string_view word, std::string_view particle) {
  const Pair* pair = FindPair(particle);
  if (!pair) return std::string(particle);
  // For the particle 이, 민수 gives 가, 민 gives 이, and a name like "Mike" gives the double form 이(가).
  switch (EndingOf(word)) {
    case Ending::kVowel:
      return std::string(pair->vowel);
    case Ending::kConsonant:
      return std::string(pair->consonant);
    case Ending::kRieul:
      return std::string(pair->rieul);
    case Ending::kUnclear:
      break;
  }
  return std::string(pair->both);
}

// `i` marks how far the text has been copied. An unclosed brace ends the loop and the rest is
// appended as it stands. Inserted values go straight to `out` and are not searched again, so
// braces in a player's name stay plain text.
std::string Fill(std::string_view text, const std::function<std::string(std::string_view)>& slot) {
  std::string out;
  out.reserve(text.size() + 16);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t open = text.find('{', i);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    std::string_view inside = text.substr(open + 1, close - open - 1);
    if (!IsSlot(inside)) {  // not a slot: copied as it stands
      out.append(text.substr(i, close + 1 - i));
      i = close + 1;
      continue;
    }
    out.append(text.substr(i, open - i));
    auto [name, particle] = SplitSlot(inside);
    // The filled word is kept because the particle depends on it, not on the slot: "{myName:이}"
    // becomes 민수가 for 민수.
    std::string word = slot(name);
    out.append(word);
    if (particle.data() != nullptr) out.append(Particle(word, particle));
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
    // Skips the five letters of "style". The names handed over have passed IsSlotName, so stoul
    // finds a number. A choice beyond the end of the list fills as empty text.
    std::size_t n = std::stoul(std::string(name.substr(5)));
    return n < style.size() ? style[n] : std::string();
  });
}

void RecentLookUps::Fill(std::string& out, const std::string& text, const std::string& myName,
                         const std::string& yourName, const std::vector<std::string>& style) {
  if (text.find('{') == std::string::npos) {
    out = text;  // into the room `out` already has
    return;
  }
  // The wording is known by its address, not its content, so `text` must be a string that stays in
  // place and unchanged, as those of a loaded Wording do. Names and choices are compared by value,
  // since they change during a date.
  for (const Filled& f : filled_)
    if (f.text == &text && f.myName == myName && f.yourName == yourName && f.style == style) {
      out = f.out;
      return;
    }
  // Slots are reused in turn; a hit doesn't move an entry back in the queue.
  Filled& f = filled_[nextFill_];
  nextFill_ = (nextFill_ + 1) % filled_.size();
  f.text = &text;
  f.myName = myName;
  f.yourName = yourName;
  f.style = style;
  // Qualified because the member of the same name hides the free functions.
  f.out = date::Fill(text, myName, yourName, style);
  out = f.out;
}

// `labels` is part of the match because `found` has lost its type: Text and Labels may ask for the
// same key and cast the result back differently.
RecentLookUps::Entry* RecentLookUps::Find(const Wording& wording, std::string_view scene, std::string_view key,
                                          Partner p, bool labels) {
  for (Entry& e : entries_)
    if (e.wording == &wording && e.labels == labels && e.partner.type == p.type && e.partner.male == p.male &&
        e.key == key && e.scene == scene)
      return &e;
  return nullptr;
}

// Overwrites the entry that was added longest ago. `found` still holds the old result on return,
// so the caller must set it at once.
RecentLookUps::Entry& RecentLookUps::Add(const Wording& wording, std::string_view scene, std::string_view key,
                                         Partner p, bool labels) {
  Entry& e = entries_[next_];
  next_ = (next_ + 1) % entries_.size();
  e.wording = &wording;
  e.scene.assign(scene);
  e.key.assign(key);
  e.partner = p;
  e.labels = labels;
  return e;
}

const std::string* RecentLookUps::Text(const Wording& wording, std::string_view scene, std::string_view key,
                                       Partner p) {
  // The entry counts as a hit even when its `found` is null, so a missing key is remembered as
  // well and not searched for again.
  if (Entry* e = Find(wording, scene, key, p, false)) return static_cast<const std::string*>(e->found);
  const std::string* text = wording.Text(scene, key, p);
  Add(wording, scene, key, p, false).found = text;
  return text;
}

const std::vector<std::string>* RecentLookUps::Labels(const Wording& wording, std::string_view scene,
                                                      std::string_view key, Partner p) {
  if (Entry* e = Find(wording, scene, key, p, true)) return static_cast<const std::vector<std::string>*>(e->found);
  const std::vector<std::string>* labels = wording.Labels(scene, key, p);
  Add(wording, scene, key, p, true).found = labels;
  return labels;
}

// Stops at the first fault and may by then have added scenes and entries, so a caller who wants
// all or nothing must read into a separate object, as Packaged does. error_ keeps the first
// message.
bool Wording::AddGroup(const std::string& group, const std::string& json_text) {
  auto fail = [&](const std::string& where, const std::string& why) {
    if (error_.empty()) error_ = "text/date/" + group + ".json" + (where.empty() ? "" : ", " + where) + ": " + why;
    return false;
  };
  json doc = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return fail("", "not valid JSON");
  if (!doc.is_object()) return fail("", "not an object of scenes");
  for (auto& [scene, keys] : doc.items()) {
    // Packaged hands in the scenes of the earlier files beforehand, which is how a scene repeated
    // in another file is noticed.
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
        // An empty list ends here too, as do numbers, booleans and null.
        return fail(where, "expected a text or a list of labels");
      };
      Entry entry;
      if (value.is_object()) {
        bool typed = false;
        for (auto& [vk, vv] : value.items()) {
          if (!IsVariantKey(vk)) return fail(where, "unknown variant \"" + vk + "\"");
          // One key with a digit makes the whole entry go by type, and then a bare "m" or "w" no
          // longer fills a gap.
          typed = typed || (vk != "m" && vk != "w");
          if (!one(vv, entry.variants[vk])) return false;
        }
        // Every partner finds a variant: each type by itself or for both sexes, or both sexes.
        for (const char* s : {"m", "w"}) {
          // An empty object is refused here, for want of "m". With types, the keys "1", "2", "3m"
          // fail for type 3 (w), while "1", "2", "3m", "3w" pass. Find's use of at() depends on
          // this check.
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

// Takes the plain value if there is one, then the sex alone if no variant names a type, then type
// with sex, then type alone. A male partner of type 2 gets "2m" before "2". Null means an unknown
// key, or a typed entry asked for with a type outside 1 to 3.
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
  // Without this, at() below would throw for a type that has no variant.
  if (p.type < 1 || p.type > 3) return nullptr;
  const std::string t = std::to_string(p.type);
  if (auto both = v.find(t + sex); both != v.end()) return &both->second;
  return &v.at(t);
}

const std::string* Wording::Text(std::string_view scene, std::string_view key, Partner p) const {
  const Value* v = Find(scene, key, p);
  if (!v) return nullptr;
  if (auto* s = std::get_if<std::string>(v)) return s;
  // The suffix keeps a key of the wrong kind apart from a key that is missing altogether, so each
  // gets its own log line.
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

// Asks without logging or adding to the missing keys, and says nothing about whether the entry is
// a text or a list.
bool Wording::Has(std::string_view scene, std::string_view key) const {
  return entries_.count(std::string(scene) + "/" + std::string(key)) != 0;
}

const std::set<std::string>& Wording::Missing() { return MissingSet(); }

const Wording& Wording::Packaged(const Resources& resources) {
  // The content does not change while the game runs: each set of files is read once.
  static std::map<std::string, std::unique_ptr<Wording>> cache;
  // The path found for the first group serves as the cache key, so content in another place gets
  // its own Wording. Holding it by pointer keeps the returned reference valid as the cache grows.
  std::string first = resources.FindContent(std::string("text/date/") + kGroups[0] + ".json").string();
  auto& slot = cache[first];
  if (slot) return *slot;
  slot = std::make_unique<Wording>();
  // Each group is taken whole or not at all: a missing or damaged file blanks its own lines,
  // and the files after it are read as usual. The first fault is kept in error().
  for (const char* group : kGroups) {
    std::string rel = std::string("text/date/") + group + ".json";
    auto file = resources.FindContent(rel);
    std::string text;
    if (file.empty() || !ReadWholeFile(file, text)) {
      if (slot->error_.empty()) slot->error_ = rel + ": the file is missing";
      Debug::Log("데이트 문구를 읽지 못했습니다: " + rel + ": the file is missing");
      continue;
    }
    // A scratch object takes the file, so a fault halfway leaves nothing of it in the result. It
    // starts with the known scenes for the duplicate check, and its set can therefore replace the
    // old one afterwards.
    Wording part;
    part.scenes_ = slot->scenes_;
    if (!part.AddGroup(group, text)) {
      if (slot->error_.empty()) slot->error_ = part.error_;
      Debug::Log("데이트 문구를 읽지 못했습니다: " + part.error_);
      continue;
    }
    slot->entries_.merge(part.entries_);
    slot->scenes_ = std::move(part.scenes_);
  }
  // The room's place panel: each place's label, in the order of the options (a place whose file
  // is missing has an empty button).
  std::vector<std::string> labels(static_cast<std::size_t>(kPlaceCount));
  // The option is used as the index, so it must lie from 0 to kPlaceCount - 1. This has to wait
  // until all groups are merged, because the labels are looked up in them.
  for (const PlaceInfo& place : kPlaceInfo)
    if (const std::string* label = slot->Text(place.script, kPlaceLabelKey, {}))
      labels[static_cast<std::size_t>(place.option)] = *label;
  // Goes in without AddGroup, which would refuse a list with empty labels.
  slot->entries_[std::string(kPlacePanel)].variants[""] = std::move(labels);
  return *slot;
}

}  // namespace lumi::date
