// The values that outlive a screen: what one screen hands over to the next (the partner of a
// date, the slot a date starts from, the partner sex of a test, the banner's once-per-run marks,
// the sound switches). The engine owns one session for the life of the game process; a new engine
// starts with a fresh one. The controllers reach it through their class-wide accessors
// (`PlayTest::Man()`, `DateManager::HandOver()` ...), which read the session of the running engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/resources.h"

namespace lumi {

class LoadPoupScipt;
class SoundManager;

struct Session {
  // The date screen's hand-over: written by the result screen, the saved-result viewer and the
  // sea route's video interlude before "데이트하기" loads.
  struct Date {
    std::string myName;
    std::string yourName;
    int32_t yourType = 0;      // 1, 2 or 3: the voice of every partner line
    bool Male = false;         // the partner is a man
    Sprite Picture;            // the partner's picture
    bool LoadStart = false;    // started from a save slot
    bool seaScene4_1 = false;  // resume the sea route after its video interlude
    float addX_2 = 0.35f;      // the choice panel's pop, from 0.35 to 1
    // The date's own random generator, held over the sea route's interlude so that the date
    // draws on where it left off.
    bool drawsHeld = false;
    uint64_t drawsState = 0, drawsInc = 0;
    // A date to resume at its stored beat (its state as stored text), left by the main menu for
    // the date screen's start-up; empty for a new date.
    std::string resume;
  };
  // One line of the date's history: who said it, the label the history shows for them (the
  // partner's name, "나", a role such as "승무원", or "나레이션") and the text.
  enum class Speaker { Narration, Player, Partner, Other };
  struct HistoryLine {
    bool partner = false;  // speaker == Partner
    std::string name;
    std::string text;
    Speaker speaker = Speaker::Narration;
  };
  // The older room scene "데이트시작".
  struct DateStart {
    std::string yourName;
    int32_t yourType = 0;
    float addX_2 = 0.35f;
  };
  // The saved-result viewer on the main menu and what a date from a slot takes from it.
  struct Viewer {
    LoadPoupScipt* instance = nullptr;
    int32_t SlotType = 0;
    std::string MyName;
    std::string ShownImageName;
    Sprite ShownPicture;
    std::string ShownPass;
  };
  struct Test {
    bool Man = false;    // the partner sought is a man
    float addX = 0.35f;  // the statement panel's pop
  };
  struct Banner {
    bool MatchPopUp = false;
    bool MatchPopUp2 = false;
    std::string day;
  };
  struct Sound {
    SoundManager* instance = nullptr;
    bool isSfxMute = false;
    bool isBGMute = false;
  };

  Date date;
  std::vector<HistoryLine> dateHistory;  // the lines of the date under way (kept over the sea interlude)
  DateStart dateStart;
  Viewer viewer;
  Test test;
  Banner banner;
  Sound sound;

  // The session of the running engine (a process-wide one while no engine exists).
  static Session& Current();
};

}  // namespace lumi
