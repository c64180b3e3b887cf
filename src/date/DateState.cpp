// The date's state as one value, and its stored form.
#include "date/DateState.h"

#include <cmath>
#include <cstring>

#include "codec/base64.h"
#include "date/places.h"

namespace lumi::date {

// Pictures are compared by key, not by pointer, because a decoded state holds a new sprite object.
// No picture counts the same as an empty key.
bool operator==(const DateState& a, const DateState& b) {
  auto key = [](const Sprite& s) { return s ? s->key : std::string(); };
  bool flags = true;
  for (const SceneFlag& f : kSceneFlags) flags = flags && a.*f.flag == b.*f.flag;
  return flags && a.myName == b.myName && a.yourName == b.yourName && a.yourType == b.yourType && a.Male == b.Male &&
         key(a.Picture) == key(b.Picture) && a.LoadStart == b.LoadStart && a.alpha == b.alpha && a.Alpha == b.Alpha &&
         a.FadeOnOff == b.FadeOnOff && a.SceneEnd == b.SceneEnd && a.EventOn == b.EventOn && a.Next == b.Next &&
         a.ButtonName == b.ButtonName && a.ranChoice == b.ranChoice && a.style == b.style && a.chosen == b.chosen &&
         a.num == b.num && a.Fail == b.Fail && a.Normal == b.Normal && a.win == b.win && a.playOn2 == b.playOn2 &&
         a.playCount2 == b.playCount2 && a.playOn == b.playOn && a.playCount == b.playCount && a.addS == b.addS &&
         a.count == b.count && a.rng == b.rng && a.screen == b.screen;
}

namespace {

constexpr uint8_t kMagic[3] = {'L', 'D', 'S'};
// Both limits are applied to a stored length before memory is taken for it.
constexpr std::size_t kMaxText = 4096;  // bytes of one text
constexpr std::size_t kMaxRides = 64;

// The common reflected CRC-32: the ASCII text "123456789" gives 0xCBF43926. The table is built on
// the first call and kept.
uint32_t Crc32(const uint8_t* p, std::size_t n) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The bits of the single flags, in this order.
enum Bit : uint32_t {
  // These positions are part of the stored form; moving one changes what records already written
  // mean.
  kMale = 1u << 0,
  kLoadStart = 1u << 1,
  kFadeOnOff = 1u << 2,
  kSceneEnd = 1u << 3,
  kEventOn = 1u << 4,
  kFail = 1u << 5,
  kNormal = 1u << 6,
  // Tells the reader whether a button name follows Next in the record.
  kButtonName = 1u << 7,
};
// 255, the eight bits above. A new flag must widen it, or DecodeState refuses records that use the
// flag.
constexpr uint32_t kAllBits = (1u << 8) - 1;

// Appends fields without names or tags, so only their order tells them apart: Reader must take
// them in the same order with the matching methods.
class Writer {
 public:
  std::vector<uint8_t> out;
  void Byte(uint8_t b) { out.push_back(b); }
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02, and values under 128 take one byte.
  void U(uint64_t v) {
    for (; v >= 0x80; v >>= 7) Byte(static_cast<uint8_t>(v | 0x80));
    Byte(static_cast<uint8_t>(v));
  }
  // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
  // become 0, 1, 2, 3.
  void S(int64_t v) { U((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
  // Lowest byte first, whatever the machine's own byte order.
  void Fixed(uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Stores the bit pattern, so the value comes back exactly.
  void F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    Fixed(u, 4);
  }
  void Text(const std::string& s) {
    U(s.size());
    out.insert(out.end(), s.begin(), s.end());
  }
  // The count, then eight entries a byte from the lowest bit up: ten entries take the count and
  // two bytes.
  void Bools(const std::vector<bool>& v) {
    U(v.size());
    for (std::size_t i = 0; i < v.size(); i += 8) {
      uint8_t b = 0;
      for (std::size_t k = 0; k < 8 && i + k < v.size(); ++k)
        if (v[i + k]) b |= static_cast<uint8_t>(1u << k);
      Byte(b);
    }
  }
};

// Reads the fields in turn; the first fault stops it and names the field.
class Reader {
 public:
  // Holds pointers into the caller's bytes, which must outlive the reader.
  Reader(const uint8_t* p, std::size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  bool AtEnd() const { return p_ == end_; }
  // Later calls keep the first reason. Once it is set, reads return zero or empty values, so a
  // caller may read on and test ok() at the end.
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

  uint64_t U(const char* field) {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (!ok()) return 0;
      if (p_ == end_) return Short(field), 0;
      const uint8_t b = *p_++;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        // The tenth byte has room for bit 63 only; a larger value there would not fit in 64 bits.
        if (shift == 63 && b > 1) break;
        return v;
      }
    }
    Fail(std::string(field) + " is not a number");
    return 0;
  }
  // Undoes the folding of Writer::S: 3 gives 1 ^ -1, which is -2.
  int64_t S(const char* field) {
    const uint64_t u = U(field);
    return static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
  }
  // The range is tested on the 64-bit value, before narrowing could wrap it into range.
  int32_t I32(const char* field, int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
    const int64_t v = S(field);
    if (ok() && (v < min || v > max)) Fail(std::string(field) + " is out of range (" + std::to_string(v) + ")");
    return ok() ? static_cast<int32_t>(v) : 0;
  }
  uint64_t Fixed(const char* field, int bytes) {
    if (!ok()) return 0;
    if (end_ - p_ < bytes) return Short(field), 0;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(*p_++) << (8 * i);
    return v;
  }
  float F(const char* field) {
    const uint32_t u = static_cast<uint32_t>(Fixed(field, 4));
    float f;
    std::memcpy(&f, &u, 4);
    // NaN and the infinities are refused, although Writer::F would write them.
    if (ok() && !std::isfinite(f)) Fail(std::string(field) + " is not a finite number");
    return ok() ? f : 0;
  }
  std::string Text(const char* field) {
    const uint64_t n = U(field);
    if (!ok()) return {};
    if (n > kMaxText) return Fail(std::string(field) + " is too long (" + std::to_string(n) + " bytes)"), std::string();
    // Compares the bytes left with n instead of forming p_ + n, which could point past the buffer.
    if (static_cast<uint64_t>(end_ - p_) < n) return Short(field), std::string();
    std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
  }
  std::vector<bool> Bools(const char* field, std::size_t max) {
    const uint64_t n = U(field);
    if (!ok()) return {};
    // Testing the limit first also keeps n + 7 below from overflowing. Ten entries need (10 + 7) /
    // 8 = 2 bytes.
    if (n > max)
      return Fail(std::string(field) + " has too many entries (" + std::to_string(n) + ")"), std::vector<bool>();
    const uint64_t bytes = (n + 7) / 8;
    if (static_cast<uint64_t>(end_ - p_) < bytes) return Short(field), std::vector<bool>();
    std::vector<bool> v(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = (p_[i / 8] >> (i % 8)) & 1;
    p_ += bytes;
    return v;
  }

 private:
  void Short(const char* field) { Fail(std::string("cut short in ") + field); }
  const uint8_t* p_;
  const uint8_t* end_;
  std::string error_;
};

// A name read from a damaged state, fit to be quoted on one line.
std::string Printable(const std::string& s) {
  // Quotes at most 40 bytes and turns control characters into '?'; bytes from 0x80 up pass
  // unchanged.
  std::string out;
  for (char c : s.substr(0, 40)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  return out;
}

// Lets each failed check report and return in one statement; `why` may be null.
std::optional<DateState> Refuse(std::string* why, const std::string& reason) {
  if (why) *why = reason;
  return std::nullopt;
}

}  // namespace

uint32_t StateChecksum(const uint8_t* data, std::size_t size) { return Crc32(data, size); }

std::vector<uint8_t> EncodeState(const DateState& s) { return EncodeState(s, s.screen, s.ButtonName.has_value()); }

// Layout: three magic bytes, the version, the fields and a four-byte checksum. The screen comes as
// its own argument, so s.screen is not read here. With `buttonName` false a pending press is left
// out, both its bit and its text. DecodeState reads the same order, so a change here needs the
// same change there and a new kStateVersion.
std::vector<uint8_t> EncodeState(const DateState& s, const DateScreen& v, bool buttonName) {
  Writer w;
  // Room for the whole state at once: a beat is written after a rest, when growing the buffer
  // step by step would go through the allocator's cold paths again and again.
  std::size_t texts = s.myName.size() + s.yourName.size() + v.place.size() + v.narration.size() + v.talk.size() +
                      v.resultText.size() + (buttonName && s.ButtonName ? s.ButtonName->size() : 0);
  for (const std::string& x : s.style) texts += x.size() + 1;
  for (const Choice& c : s.chosen) texts += c.panel.size() + 4;
  for (const std::string& c : v.captions) texts += c.size() + 1;
  // Only an estimate, with 256 bytes for the numbers and short fields; a longer state still fits,
  // by growing the buffer.
  w.out.reserve(texts + 256);
  for (uint8_t b : kMagic) w.Byte(b);
  w.Byte(kStateVersion);

  w.Text(s.myName);
  w.Text(s.yourName);
  w.S(s.yourType);
  w.Text(s.Picture ? s.Picture->key : std::string());
  uint32_t bits = 0;
  if (s.Male) bits |= kMale;
  if (s.LoadStart) bits |= kLoadStart;
  if (s.FadeOnOff) bits |= kFadeOnOff;
  if (s.SceneEnd) bits |= kSceneEnd;
  if (s.EventOn) bits |= kEventOn;
  if (s.Fail) bits |= kFail;
  if (s.Normal) bits |= kNormal;
  if (buttonName && s.ButtonName) bits |= kButtonName;
  w.U(bits);

  // Raised flags are stored by name, so kSceneFlags can be reordered without harm to stored
  // records, but renaming an entry makes its records unreadable.
  std::vector<const char*> scenes;
  for (const SceneFlag& f : kSceneFlags)
    if (s.*f.flag) scenes.push_back(f.name);
  w.U(scenes.size());
  for (const char* name : scenes) w.Text(name);

  w.S(s.Next);
  if (buttonName && s.ButtonName) w.Text(*s.ButtonName);
  w.S(s.ranChoice);
  w.U(s.style.size());
  for (const std::string& x : s.style) w.Text(x);
  // Only slots in use are written, each with its index. The count comes first, so this test and
  // the skip in the loop below must agree.
  std::size_t chosen = 0;
  for (const Choice& c : s.chosen) chosen += c.option != kNoChoice || !c.panel.empty();
  w.U(chosen);
  for (std::size_t i = 0; i < s.chosen.size(); ++i) {
    const Choice& c = s.chosen[i];
    if (c.option == kNoChoice && c.panel.empty()) continue;
    w.U(i);
    w.Text(c.panel);
    w.S(c.option);
  }
  w.S(s.num);
  w.S(s.win);
  w.Bools(s.playOn2);
  w.S(s.playCount2);
  w.Bools(s.playOn);
  w.S(s.playCount);
  w.F(s.alpha);
  w.F(s.Alpha.r);
  w.F(s.Alpha.g);
  w.F(s.Alpha.b);
  w.F(s.Alpha.a);
  w.F(s.addS);
  w.F(s.count);
  w.Fixed(s.rng.state, 8);
  w.Fixed(s.rng.inc, 8);

  w.Text(v.place);
  w.S(v.background);
  w.S(v.photo);
  w.Text(v.narration);
  w.Text(v.talk);
  w.Text(v.resultText);
  w.U(v.panel);
  w.U(v.captions.size());
  for (const std::string& c : v.captions) w.Text(c);
  w.U(v.shown);
  w.S(v.music);
  w.F(v.photoX);
  w.F(v.photoY);
  w.F(v.photoScale);

  // Covers everything written so far, the magic bytes and version included, so it has to come
  // last.
  w.Fixed(Crc32(w.out.data(), w.out.size()), 4);
  // The buffer is a member of a local object, which a plain return would copy.
  return std::move(w.out);
}

// Gives back a whole state or none. Size, magic, version and checksum are tested before any field
// is read; field faults gather in the reader and are tested once at the end.
std::optional<DateState> DecodeState(const uint8_t* data, std::size_t size, std::string* why) {
  if (size > kMaxStoredState) return Refuse(why, "too long for a date state (" + std::to_string(size) + " bytes)");
  // Eight bytes is the least: three of magic, one of version, four of checksum. The fixed offsets
  // below rely on it.
  if (size < sizeof kMagic + 1 + 4)
    return Refuse(why, "too short for a date state (" + std::to_string(size) + " bytes)");
  if (std::memcmp(data, kMagic, sizeof kMagic) != 0) return Refuse(why, "not a date state");
  // Tested before the checksum, so a record of another version is reported as that and not as
  // damaged.
  if (data[3] != kStateVersion)
    return Refuse(why, "a date state of an unknown version (" + std::to_string(data[3]) + ")");
  uint32_t stored = 0;
  for (int i = 0; i < 4; ++i) stored |= static_cast<uint32_t>(data[size - 4 + i]) << (8 * i);
  if (Crc32(data, size - 4) != stored) return Refuse(why, "damaged: the checksum does not match");

  // Leaves out the four bytes of the head and the four of the checksum.
  Reader r(data + 4, size - 8);
  DateState s;
  s.myName = r.Text("myName");
  s.yourName = r.Text("yourName");
  s.yourType = r.I32("yourType");
  const std::string picture = r.Text("Picture");
  // The sprite gets a key and a name only, the name being what follows the last slash: "a/b/c"
  // gives "c". An empty key leaves Picture null.
  if (!picture.empty()) {
    auto sprite = std::make_shared<SpriteAsset>();
    sprite->key = picture;
    const std::size_t slash = picture.rfind('/');
    sprite->name = slash == std::string::npos ? picture : picture.substr(slash + 1);
    s.Picture = std::move(sprite);
  }
  const uint64_t bits = r.U("the flags");
  if (r.ok() && bits > kAllBits) r.Fail("the flags are out of range");
  s.Male = bits & kMale;
  s.LoadStart = bits & kLoadStart;
  s.FadeOnOff = bits & kFadeOnOff;
  s.SceneEnd = bits & kSceneEnd;
  s.EventOn = bits & kEventOn;
  s.Fail = bits & kFail;
  s.Normal = bits & kNormal;

  const uint64_t scenes = r.U("the scene flags");
  if (r.ok() && scenes > std::size(kSceneFlags)) r.Fail("too many scene flags (" + std::to_string(scenes) + ")");
  for (uint64_t i = 0; r.ok() && i < scenes; ++i) {
    const std::string name = r.Text("a scene flag");
    if (!r.ok()) break;
    bool known = false;
    // The chained assignment raises the scene's flag and marks the name as known; a name given
    // twice does no harm.
    for (const SceneFlag& f : kSceneFlags)
      if (name == f.name) s.*f.flag = known = true;
    if (!known) r.Fail("an unknown scene flag \"" + Printable(name) + "\"");
  }

  s.Next = r.I32("Next");
  // Read only when its bit is set, since otherwise no text was written and every later field would
  // shift.
  if (bits & kButtonName) s.ButtonName = r.Text("ButtonName");
  s.ranChoice = r.I32("ranChoice");
  const uint64_t slots = r.U("style");
  // A refused count keeps its large value; it is the r.ok() in the loop's condition that stops the
  // loop from running on it.
  if (r.ok() && slots > kStyleSlots) r.Fail("style has too many slots (" + std::to_string(slots) + ")");
  for (uint64_t i = 0; r.ok() && i < slots; ++i) s.style.push_back(r.Text("style"));
  const uint64_t chosen = r.U("the choices");
  if (r.ok() && chosen > kStyleSlots) r.Fail("too many choices (" + std::to_string(chosen) + ")");
  for (uint64_t i = 0; r.ok() && i < chosen; ++i) {
    const uint64_t slot = r.U("a choice's slot");
    // Must come before the slot is used as an index. A slot given twice keeps the later choice.
    if (r.ok() && slot >= kStyleSlots) r.Fail("a choice's slot is out of range (" + std::to_string(slot) + ")");
    if (!r.ok()) break;
    Choice& c = s.chosen[static_cast<std::size_t>(slot)];
    c.panel = r.Text("a choice's panel");
    // The limits are those of int8_t, so the cast loses nothing.
    c.option = static_cast<int8_t>(r.I32("a choice's option", -128, 127));
  }
  s.num = r.I32("num");
  s.win = r.I32("win");
  s.playOn2 = r.Bools("playOn2", kMaxRides);
  s.playCount2 = r.I32("playCount2");
  s.playOn = r.Bools("playOn", kMaxRides);
  s.playCount = r.I32("playCount");
  s.alpha = r.F("alpha");
  s.Alpha.r = r.F("Alpha");
  s.Alpha.g = r.F("Alpha");
  s.Alpha.b = r.F("Alpha");
  s.Alpha.a = r.F("Alpha");
  s.addS = r.F("addS");
  s.count = r.F("count");
  s.rng.state = r.Fixed("the random generator", 8);
  s.rng.inc = r.Fixed("the random generator", 8);

  DateScreen& v = s.screen;
  v.place = r.Text("the place");
  v.background = static_cast<int16_t>(r.I32("the background", -1, INT16_MAX));
  v.photo = static_cast<int16_t>(r.I32("the photo", DateScreen::kPartnerPicture, INT16_MAX));
  v.narration = r.Text("the narration");
  v.talk = r.Text("the partner's line");
  v.resultText = r.Text("the grade");
  const uint64_t panel = r.U("the panel");
  // Allowed are 0, 2, 4 and everything from 6 to kMostButtons; 3 and 5, for example, are refused.
  if (r.ok() && panel != 0 && panel != 2 && panel != 4 && (panel < 6 || panel > DateScreen::kMostButtons))
    r.Fail("the panel is out of range (" + std::to_string(panel) + ")");
  v.panel = static_cast<uint8_t>(panel);
  const uint64_t captions = r.U("the captions");
  if (r.ok() && captions > DateScreen::kMostButtons) r.Fail("too many captions (" + std::to_string(captions) + ")");
  for (uint64_t i = 0; r.ok() && i < captions; ++i) v.captions.push_back(r.Text("a caption"));
  const uint64_t shown = r.U("the parts shown");
  if (r.ok() && shown > DateScreen::kAllParts) r.Fail("the parts shown are out of range");
  v.shown = static_cast<uint32_t>(shown);
  v.music = static_cast<int8_t>(r.I32("the music", DateScreen::kOwnMusic, 3));
  v.photoX = r.F("the photo's place");
  v.photoY = r.F("the photo's place");
  v.photoScale = r.F("the photo's scale");

  // Leftover bytes mean the fields were not read as they were written, even if each one passed its
  // own test.
  if (r.ok() && !r.AtEnd()) r.Fail("extra bytes after the state");
  if (!r.ok()) return Refuse(why, "damaged: " + r.error());
  return s;
}

std::string EncodeStateText(const DateState& state) { return base64::EncodeShort(EncodeState(state)); }

// Leaves out the pending press, so a date taken up again from this text waits for a new one.
std::string EncodeBeatText(const DateState& state, const DateScreen& screen) {
  return base64::EncodeShort(EncodeState(state, screen, false));
}

std::optional<DateState> DecodeStateText(std::string_view text, std::string* why) {
  // Base64 turns three bytes into four characters, so 300 bytes make 400; the extra 4 leaves room
  // for the last, padded group. Testing the length here spares decoding an oversized text.
  if (text.size() > kMaxStoredState * 4 / 3 + 4)
    return Refuse(why, "too long for a date state (" + std::to_string(text.size()) + " characters)");
  std::string base64_why;
  const auto bytes = base64::Decode(text, &base64_why);
  if (!bytes) return Refuse(why, "not a date state: " + base64_why);
  return DecodeState(bytes->data(), bytes->size(), why);
}

// Slot 2 holds the choice of place. An option number has meaning only within its panel, so the
// panel is tested too. The seaside option of the other panel is translated to the option of
// "seaScene"; an empty slot or an unknown option gives -1.
int ChosenPlace(const DateState& s) {
  const Choice& c = s.chosen[2];
  if (c.panel == kSeaPlacePanel && c.option == kSeaPlace) return OptionOf("seaScene");
  if (c.panel == kPlacePanel && PlaceOfOption(c.option) >= 0) return c.option;
  return -1;
}

}  // namespace lumi::date
