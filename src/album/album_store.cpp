/*
 * Keeps the album's record of seen pictures, places and endings as text in PlayerPrefs, and turns
 * it into structs and display words for the pages. Nothing is cached: each load parses the stored
 * strings again, and each new entry is a read, change and write of the whole string. Positions in
 * those strings are the indices themselves, so reordering the photos, places, types or venues
 * would give old saves another meaning. A finished date comes in through RecordDate, which
 * translates its partner, place and grade before RecordEnding stores them.
 */
#include "album/album_store.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/engine.h"
#include "app/prefs.h"
#include "date/DateState.h"
#include "date/wording.h"

namespace lumi::album {

namespace {

struct Keys {
  const char* bits;
  const char* days;
  int count;
};
Keys KeysOf(Kind kind) {
  return kind == Kind::Photo ? Keys{kPhotosKey, kPhotoDaysKey, kPhotos} : Keys{kPlacesKey, kPlaceDaysKey, kPlaces};
}

// Checks the length before reading, so a day string that is too short fails here instead of being
// read past its end. Number does no checks and relies on this having passed for the same range.
bool Digits(const std::string& s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int Number(const std::string& s, std::size_t at, std::size_t n) {
  int v = 0;
  for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// Only lengthens. A string already longer than n comes back whole, so stored characters past the
// known count survive.
std::string Pad(std::string s, std::size_t n, char fill) {
  if (s.size() < n) s.append(n - s.size(), fill);
  return s;
}

// A character that is not a hex digit counts as 0, which for an ending cell means no grade
// reached.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}
}  // namespace

std::vector<Entry> Load(Kind kind) {
  const Keys k = KeysOf(kind);
  const std::string bits = PlayerPrefs::GetString(k.bits);
  const std::string days = PlayerPrefs::GetString(k.days);
  std::vector<Entry> out(static_cast<std::size_t>(k.count));
  for (int i = 0; i < k.count; ++i) {
    Entry& e = out[static_cast<std::size_t>(i)];
    e.seen = static_cast<std::size_t>(i) < bits.size() && bits[static_cast<std::size_t>(i)] == '1';
    // Each day takes eight characters, so entry 2 starts at 16: year at 16 to 19, month at 20 and
    // 21, day at 22 and 23. If they are not all digits, the entry stays seen with its date left at
    // 0.
    const std::size_t at = static_cast<std::size_t>(i) * 8;
    if (e.seen && Digits(days, at, 8)) {
      e.year = Number(days, at, 4);
      e.month = Number(days, at + 4, 2);
      e.day = Number(days, at + 6, 2);
    }
  }
  return out;
}

int CountSeen(Kind kind) {
  int n = 0;
  for (const Entry& e : Load(kind)) n += e.seen;
  return n;
}

bool See(Kind kind, int index) {
  const Keys k = KeysOf(kind);
  if (index < 0 || index >= k.count) return false;
  const auto i = static_cast<std::size_t>(index);
  std::string bits = PlayerPrefs::GetString(k.bits);
  // An entry already seen returns before anything is written, which is what keeps its day the
  // first one.
  if (i < bits.size() && bits[i] == '1') return false;
  // Both strings may be empty or short on a first run. Padding them to full length makes the write
  // at i and the eight-character replace below land inside the string.
  bits = Pad(bits, static_cast<std::size_t>(k.count), '0');
  bits[i] = '1';
  std::string days = PlayerPrefs::GetString(k.days);
  days = Pad(days, static_cast<std::size_t>(k.count) * 8, '0');
  LocalDate today;
  if (Engine* e = Engine::Current()) today = e->Today();
  char day[16];
  // The remainders hold the parts to 4, 2 and 2 digits, so the text fills exactly one
  // eight-character slot and the days after it do not shift.
  std::snprintf(day, sizeof day, "%04d%02d%02d", today.year % 10000, today.month % 100, today.day % 100);
  days.replace(i * 8, 8, day);
  // Both keys together or neither: a seen entry always has its day.
  PlayerPrefs::Transaction t;
  PlayerPrefs::SetString(k.bits, bits);
  PlayerPrefs::SetString(k.days, days);
  t.Commit();
  return true;
}

const char* GradeWord(int grade) {
  static const char* const words[kGrades] = {"아쉬움", "보통", "만족", "대만족"};
  return grade >= 0 && grade < kGrades ? words[grade] : "";
}

// The word comes from the packaged wording of the venue's own script, so it needs a running
// engine. Without one, or without that text, the result is empty.
std::string VenueWord(int venue) {
  if (venue < 0 || venue >= kVenues) return {};
  Engine* e = Engine::Current();
  if (!e) return {};
  const date::Wording& w = date::Wording::Packaged(e->resources());
  const std::string* word = w.Text(date::kPlaceInfo[venue].script, date::kPlaceAlbumKey, {});
  return word ? *word : std::string();
}

const char* TypeWord(int type) {
  static const char* const words[kTypes] = {"귀여운 남자", "다정한 남자", "씩씩한 남자",
                                            "귀여운 여자", "청순한 여자", "섹시한 여자"};
  return type >= 0 && type < kTypes ? words[type] : "";
}

// Men take rows 0 to 2 and women 3 to 5, the order of TypeWord. For example, male with yourType 2
// gives 1, and female with yourType 3 gives 3 + 3 - 1 = 5.
int TypeRow(bool male, int yourType) {
  if (yourType < 1 || yourType > 3) return -1;
  return (male ? 0 : 3) + yourType - 1;
}

int VenueOf(const date::DateState& s) { return date::PlaceOfOption(date::ChosenPlace(s)); }

// The ordinary grade only where the place's script can give it; the others every venue can reach.
bool Reachable(int venue, int grade) {
  if (venue < 0 || venue >= kVenues || grade < 0 || grade >= kGrades) return false;
  return grade != 1 || date::kPlaceInfo[venue].ordinary;
}

// Reachability does not depend on the partner type, so one pass over the venues is multiplied by
// kTypes. A venue with the ordinary grade adds 4 * 6 = 24 endings, one without it 3 * 6 = 18.
int ReachableCount() {
  int n = 0;
  for (int v = 0; v < kVenues; ++v)
    for (int g = 0; g < kGrades; ++g) n += Reachable(v, g);
  return n * kTypes;
}

// The first six venues type-major, as first stored, then a block of the types for each venue after
// them.
std::size_t EndingDigit(int type, int venue) {
  constexpr int kFirst = 6;
  const auto t = static_cast<std::size_t>(type), v = static_cast<std::size_t>(venue);
  if (venue < kFirst) return t * kFirst + v;
  return static_cast<std::size_t>(kTypes * kFirst) + (v - kFirst) * kTypes + t;
}

Endings LoadEndings() {
  const std::string s = PlayerPrefs::GetString(kEndingsKey);
  Endings e{};
  for (int t = 0; t < kTypes; ++t)
    for (int v = 0; v < kVenues; ++v) {
      const std::size_t i = EndingDigit(t, v);
      // A string saved with fewer venues simply ends early, and the cells past its end read as
      // nothing reached.
      e[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)] =
          static_cast<uint8_t>(i < s.size() ? HexValue(s[i]) & 0xF : 0);
    }
  return e;
}

int CountEndings(const Endings& e) {
  int n = 0;
  for (int t = 0; t < kTypes; ++t)
    for (int v = 0; v < kVenues; ++v)
      for (int g = 0; g < kGrades; ++g) n += (e[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)] >> g) & 1;
  return n;
}

// Scans from the best grade down, so a cell of 5 (bits 0 and 2) gives 2, and an empty cell gives
// -1.
int Best(uint8_t cell) {
  for (int g = kGrades - 1; g >= 0; --g)
    if ((cell >> g) & 1) return g;
  return -1;
}

// Grades add up as bits in a cell, so a worse result later never hides a better one. The range
// check also turns away the -1 that TypeRow returns for an unknown partner.
bool RecordEnding(int type, int venue, int grade) {
  if (type < 0 || type >= kTypes || venue < 0 || venue >= kVenues || grade < 0 || grade >= kGrades) return false;
  Endings e = LoadEndings();
  uint8_t& cell = e[static_cast<std::size_t>(type)][static_cast<std::size_t>(venue)];
  if ((cell >> grade) & 1) return false;
  cell = static_cast<uint8_t>(cell | (1u << grade));
  static const char hex[] = "0123456789abcdef";
  // Digits past the venues known here (a later build's) are kept as they are.
  std::string s = PlayerPrefs::GetString(kEndingsKey);
  // After this every index EndingDigit can give for the known types and venues exists, even when
  // nothing was stored yet.
  s.resize(std::max(s.size(), static_cast<std::size_t>(kTypes * kVenues)), '0');
  for (int t = 0; t < kTypes; ++t)
    for (int v = 0; v < kVenues; ++v)
      s[EndingDigit(t, v)] = hex[e[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)] & 0xF];
  PlayerPrefs::SetString(kEndingsKey, s);
  return true;
}

bool RecordDate(const date::DateState& s, int engineGrade) {
  // The engine's order: pity, ordinary, great, good.
  static const int toAlbum[] = {0, 1, 3, 2};
  if (engineGrade < 0 || engineGrade > 3) return false;
  return RecordEnding(TypeRow(s.Male, s.yourType), VenueOf(s), toAlbum[engineGrade]);
}

}  // namespace lumi::album

namespace lumi::album {

// An index outside the album's range, such as -1, is ignored by See, so either one can be passed
// without a check.
void SeeScreen(int background, int photo) {
  See(Kind::Place, background);
  See(Kind::Photo, photo);
}

void ShowNewEnding(GameObject* endButtons) {
  if (!endButtons || !endButtons->engine()) return;
  // The badge is looked up by its child name, so a second call finds the first badge and only
  // activates it again.
  GameObject* badge = endButtons->Child("NewEnding");
  if (!badge) {
    badge = endButtons->AddChild(std::make_unique<GameObject>(endButtons->engine(), "NewEnding"));
    badge->transform.localPosition = {0, 100, 0};
    badge->transform.size = {200, 50};
    Image& im = badge->AddImage();
    ParseColor("#D63A62", im.color);
    im.cornerRadius = 25;
    Label& l = badge->AddLabel();
    l.text = "새 엔딩!";
    l.fontSize = 28;
    l.bold = true;
    l.color = {1, 1, 1, 1};
  }
  badge->SetActive(true);
}

}  // namespace lumi::album
