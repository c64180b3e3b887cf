// The cinema: the lobby where the couple meet and pick a movie, the screening with one choice that
// can spoil the date, and leaving the cinema to choose where to eat.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kLobby = "MovieScene";
constexpr std::string_view kHall = "MovieScene2";
constexpr std::string_view kAfter = "MovieScene3";

// Genres of the lobby's panel (MovieScene 10.labels).
enum Genre { kRomance = 0, kHorror = 1, kComedy = 2, kAction = 3 };
}  // namespace

void DateManager::MovieScene() { MovieLobby(); }
void DateManager::MovieSceneMan() { MovieLobby(); }

void DateManager::MovieLobby() {
  if (Next == 0) {
    Place(Word(kLobby, "0.place"), 2);
    Narr(kLobby, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kLobby, "9.talk");
  if (Next == 10) Ask(kLobby, "10", 5);
  if (Next == 11) {
    Narr(kLobby, "11");
    if (!style[5].empty()) Talk(kLobby, "11." + style[5]);
  }
  if (LeaveMeeting(kLobby, 12, movieScene)) movieScene2 = true;
}

void DateManager::MovieScene2() { MovieScreening(); }
void DateManager::MovieScene2Man() { MovieScreening(); }

void DateManager::MovieScreening() {
  if (Next == 0) {
    Place(Word(kHall, "0.place"), 3);
    Narr(kHall, "0");
    FadeIn();
  }
  if (Next == 1) PopIn(2);
  if (Next == 3) OpenTalk(kHall, "3");
  if (Next == 4) Say(kHall, "4");
  if (Next == 5) {
    // Only the genre chosen in the lobby has a scene and a panel.
    for (int g : {kRomance, kHorror, kComedy, kAction})
      if (Is(5, kLobby, "10.labels", g)) Ask(kHall, Key("5.", g), 6);
  }
  if (Next == 6 && !style[6].empty()) {
    // Taking the hand back keeps the line of step 4 in the bubble.
    if (!Is(6, kHall, Key("5.", kRomance) + ".labels", 0)) Talk(kHall, "6." + style[6] + ".talk");
    Narr(kHall, "6." + style[6]);
    if (Is(6, kHall, Key("5.", kRomance) + ".labels", 1)) Fail = true;   // pulled the hand away
    if (Is(6, kHall, Key("5.", kComedy) + ".labels", 1)) Normal = true;  // held back the laugh
  }
  if (Next == 7) Say(kHall, "7");
  if (Next == 8 && EndScene(movieScene2, {TalkBox})) movieScene3 = true;
}

void DateManager::MovieScene3() {
  if (Next == 0) {
    ShowPhoto(false);
    Place(Word(kAfter, "0.place"), 2);
    Narr(kAfter, "0");
    FadeIn();
  }
  if (Next == 1) ShowPopInAndDraw(2);
  if (Next == 3) {
    ShowTalk(true);
    Talk(kAfter, Key("3.r", ranChoice));
    Narr(kAfter, "3");
  }
  if (Next == 4) Say(kAfter, "4");
  Restaurant(kAfter, 5, movieScene3);  // steps 5 to 9
}

}  // namespace lumi
