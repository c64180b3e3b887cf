// The state of one date as one value: the scene flags, the step counter and every counter and
// memory the scripts act on, the partner handed over to the date, the date's own random
// generator, and what the screen shows at a beat. The date controller steps it frame by frame;
// saved at a beat and given back to a fresh controller, it goes on as the date would have.
// The field names are the scripts' own vocabulary.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core.h"
#include "app/resources.h"
#include "date/scenes.h"

namespace lumi::date {

inline constexpr int kStyleSlots = 30;

// A choice remembered in a slot of `style`: which option of which panel was taken, apart from
// the label shown for it (the label stays in `style`, for the texts that quote it). A slot the
// script writes itself names its own kind of entry with an option below kNoChoice.
inline constexpr int8_t kNoChoice = -1;
inline constexpr int8_t kSeaPlace = -2;  // style[2]: the seaside named for the room's wish
struct Choice {
  std::string panel;          // "scene/key" of the panel's labels in the wording
  int8_t option = kNoChoice;  // 0 … (the panel's buttons - 1)
  friend bool operator==(const Choice&, const Choice&) = default;
};

// The date's random draws: a small generator of its own (PCG32), so that the draws still to come
// are part of the state and nothing else on the screen shifts them.
struct Rng {
  uint64_t state = 0x853c49e6748fea9bULL;
  uint64_t inc = 0xda3e39cb94b95bdbULL;
  void Seed(uint64_t seed, uint64_t sequence) {
    state = 0;
    inc = (sequence << 1u) | 1u;
    Next();
    state += seed;
    Next();
  }
  uint32_t Next() {
    const uint64_t old = state;
    state = old * 6364136223846793005ULL + inc;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
  }
  // [min, max), as the engine's draws.
  int Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(Next()) * span) >> 32));
  }
  friend bool operator==(const Rng&, const Rng&) = default;
};

// What the screen shows at a beat: the parts the scripts write, read back from the screen when
// the state is taken and put back when it is given.
struct DateScreen {
  // Parts shown (screen objects) or enabled (labels and images).
  enum Part : uint32_t {
    kMainPhoto = 1u << 0,
    kTalkBox = 1u << 1,
    kNextButton = 1u << 2,
    kResult = 1u << 3,
    kEndButton = 1u << 4,
    kResultDoJang = 1u << 5,
    kRectPhoneOn = 1u << 6,
    kTwoName = 1u << 7,
    kEventView = 1u << 8,
    kGameView = 1u << 9,
    kMainText = 1u << 10,
    kKissImage = 1u << 11,
    kResultText = 1u << 12,
  };
  static constexpr uint32_t kAllParts = (1u << 13) - 1;
  static constexpr int16_t kNoPicture = -1;
  static constexpr int16_t kPartnerPicture = -2;
  static constexpr int8_t kOwnMusic = -1;  // the screen's own track, before any music change

  std::string place;                // BackgroundName
  int16_t background = kNoPicture;  // the BackgroundImage entry shown
  int16_t photo = kNoPicture;       // the ChiceImage entry in the photo frame, or the partner
  std::string narration;            // MainText
  std::string talk;                 // TalkText
  std::string resultText;           // ResultText
  // The six-button panel grows by rows for a longer list (the room's places), up to this.
  static constexpr int kMostButtons = 10;

  uint8_t panel = 0;                               // the open choice panel: 0 none, 2, 4, or 6 and more buttons
  std::vector<std::string> captions;               // its captions
  uint32_t shown = 0;                              // Part bits
  int8_t music = kOwnMusic;                        // 0 BGMEnd, 1 BGMEvent, 2 BGMEvent2, 3 BGMEvent3
  float photoX = 0, photoY = 230, photoScale = 1;  // RectPhotoImage
  friend bool operator==(const DateScreen&, const DateScreen&) = default;
};

struct DateState {
  // ---- the partner handed over to this date
  std::string myName;
  std::string yourName;
  int32_t yourType = 0;    // 1, 2 or 3: the voice of every partner line
  bool Male = false;       // the partner is a man
  Sprite Picture;          // the partner's picture
  bool LoadStart = false;  // started from a save slot

  // ---- the date
  float alpha = 0;
  Color Alpha{0, 0, 0, 0};
  bool FadeOnOff = false;
  bool SceneEnd = false;
#define LUMI_DATE_FLAG(flag, script, scriptMan) bool flag = false;
  LUMI_DATE_SCENES(LUMI_DATE_FLAG)
#undef LUMI_DATE_FLAG
  bool EventOn = false;
  int32_t Next = 0;
  std::optional<std::string> ButtonName;
  int32_t ranChoice = 0;
  std::vector<std::string> style;          // 30 remembered choices, as shown
  std::array<Choice, kStyleSlots> chosen;  // what each slot of `style` holds
  int32_t num = 0;
  bool Fail = false;
  bool Normal = false;
  int32_t win = 0;
  std::vector<bool> playOn2;
  int32_t playCount2 = 0;
  std::vector<bool> playOn;
  int32_t playCount = 0;
  float addS = 1;
  float count = 0;

  Rng rng;
  DateScreen screen;

  // Equal as values: the picture by its key.
  friend bool operator==(const DateState& a, const DateState& b);
};

// The scene flags by name, in the order of the dispatch.
struct SceneFlag {
  const char* name;
  bool DateState::*flag;
};
inline constexpr SceneFlag kSceneFlags[] = {
#define LUMI_DATE_FLAG_ROW(flag, script, scriptMan) {#flag, &DateState::flag},
    LUMI_DATE_SCENES(LUMI_DATE_FLAG_ROW)
#undef LUMI_DATE_FLAG_ROW
};

}  // namespace lumi::date

namespace lumi::date {

// ---- the stored form of a state: "LDS", a version byte, the fields in a fixed order (integers
// as varints, texts as a length and UTF-8 bytes, floats as 4 little-endian bytes), and a CRC-32
// of all that. docs/ENGINE.md has the layout.
inline constexpr uint8_t kStateVersion = 1;
// A stored state longer than this is refused as damaged (a real one is far below 4 KiB).
inline constexpr std::size_t kMaxStoredState = 64 * 1024;

std::vector<uint8_t> EncodeState(const DateState& state);
// The same with `screen` in place of the state's own, and with no press waiting (`ButtonName`)
// unless `buttonName`: what the date screen stores at a beat, without a copy of its state.
std::vector<uint8_t> EncodeState(const DateState& state, const DateScreen& screen, bool buttonName);
// The CRC-32 (the common polynomial, reflected) that closes the stored form.
uint32_t StateChecksum(const uint8_t* data, std::size_t size);
// The state, or nothing with the reason in `why` (one line): not a state, an unknown version,
// damaged, cut short, a field out of its range.
std::optional<DateState> DecodeState(const uint8_t* data, std::size_t size, std::string* why = nullptr);
// The same as Base64 text, for the preference store.
std::string EncodeStateText(const DateState& state);
std::string EncodeBeatText(const DateState& state, const DateScreen& screen);
std::optional<DateState> DecodeStateText(std::string_view text, std::string* why = nullptr);

}  // namespace lumi::date
