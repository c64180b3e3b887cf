// The date screen's own controls beside the story: back a beat, skip what was read before, and
// auto (the next beat after a reading time). They only press what the player could press and
// give back states the date itself took, so the scripts see nothing they would not see in play.
//
// Back keeps the stored form of the state of every beat reached (at most kBackDepth of them) with
// the number of history lines at that beat; going back gives the previous one to the date and
// cuts the history back to it. Skip presses the next-step button at every beat whose wording was
// read before (the wording keys' hashes are kept in the store, across dates) and stops at a
// choice, at a line never read, at an advertisement and at the end. Auto presses it after a
// reading time and stops at a choice.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "app/component.h"

namespace lumi {

class DateManager;
class DateHistory;

class DateControls : public Component {
  LUMI_COMPONENT(DateControls)
 public:
  // Preference keys: the wording read in any date so far (Base64 of sorted 32-bit hashes, 4
  // bytes each, little-endian), whether skip goes through lines never read too (int, 1 on), and
  // the pace of auto (int: 0 slow, 1 normal, 2 fast).
  static constexpr const char* kSeenKey = "읽은대사";
  static constexpr const char* kSkipUnreadKey = "안읽은대사넘기기";
  static constexpr const char* kAutoPaceKey = "자동진행속도";
  static constexpr std::size_t kBackDepth = 256;
  // Frames between two presses of skip (ten beats a second and more at 60 frames).
  static constexpr int kSkipFrames = 3;

  // ---- scene data (all optional but the date)
  DateManager* Date = nullptr;
  DateHistory* History = nullptr;
  GameObject* GameView = nullptr;  // the controls show with the date's view
  GameObject* BackButton = nullptr;
  GameObject* SkipButton = nullptr;
  GameObject* AutoButton = nullptr;
  Image* SkipMark = nullptr;  // lit while skipping
  Image* AutoMark = nullptr;  // lit while auto runs

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ---- controls
  void Back();
  void Skip();  // on, or off when on
  void Auto();  // on, or off when on

  bool skipping() const { return skip_ || held_; }
  bool autoOn() const { return auto_; }
  // Beats that back can return through now.
  std::size_t depth() const { return beats_.empty() ? 0 : beats_.size() - 1; }
  std::size_t storedBytes() const;
  // The reading time of a beat: 1.5 s and 0.05 s a character (of the narration and the partner's
  // line), scaled by the pace.
  static float ReadingTime(std::string_view narration, std::string_view talk, int pace);
  // The hash kept for a beat's wording keys (FNV-1a, 32 bits).
  static uint32_t LineHash(std::string_view narrationKey, std::string_view talkKey);
  static std::string EncodeSeen(const std::vector<uint32_t>& sorted);
  static std::vector<uint32_t> DecodeSeen(std::string_view text);  // empty when unreadable
  bool Read(uint32_t hash) const;

 private:
  struct Beat {
    std::vector<uint8_t> state;
    std::size_t lines = 0;
    uint32_t hash = 0;
  };
  void TakeBeat();
  void Press();
  void StoreSeen();
  void Mark(Image* mark, bool on);
  bool NextOnly() const;  // at a beat that only waits for the next-step button

  std::deque<Beat> beats_;
  uint64_t seenBeat_ = 0;  // the date's beat count last looked at
  bool restored_ = false;  // the next beat is the one given back
  int ahead_ = 0;          // beats gone back and not yet reached again
  std::vector<uint32_t> seen_;
  bool seenChanged_ = false;
  bool skip_ = false, held_ = false, auto_ = false;
  bool skipUnread_ = false;
  int pace_ = 1;
  int adverts_ = 0;
  int wait_ = 0;       // frames until skip presses again
  float reading_ = 0;  // seconds at this beat, for auto
};

}  // namespace lumi
