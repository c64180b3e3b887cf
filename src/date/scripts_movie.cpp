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
  if (Next == 10) {
    Narr(kLobby, "10");
    Panel(kLobby, "10.labels", 5);
  }
  if (Next == 11) {
    Narr(kLobby, "11");
    if (!style[5].empty()) Talk(kLobby, "11." + style[5]);
  }
  if (Next == 12) {
    Narr(kLobby, "12");
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Next = 13;
  }
  if (Next == 14) {
    TalkText->text.clear();
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      movieScene = false;
      movieScene2 = true;
      Next = 0;
    }
  }
}

void DateManager::MovieScene2() { MovieScreening(); }
void DateManager::MovieScene2Man() { MovieScreening(); }

void DateManager::MovieScreening() {
  if (Next == 0) {
    Place(Word(kHall, "0.place"), 3);
    Narr(kHall, "0");
    FadeIn();
  }
  if (Next == 1) {
    StartCoroutine(PhotoImageShow(0));
    Next = 2;
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kHall, "3.talk");
    Narr(kHall, "3");
  }
  if (Next == 4) {
    Talk(kHall, "4.talk");
    Narr(kHall, "4");
  }
  if (Next == 5) {
    // Only the genre chosen in the lobby has a scene and a panel.
    for (int g : {kRomance, kHorror, kComedy, kAction}) {
      if (!Is(5, kLobby, "10.labels", g)) continue;
      Narr(kHall, Key("5.", g));
      Panel(kHall, Key("5.", g) + ".labels", 6);
    }
  }
  if (Next == 6 && !style[6].empty()) {
    // Taking the hand back keeps the line of step 4 in the bubble.
    if (!Is(6, kHall, Key("5.", kRomance) + ".labels", 0)) Talk(kHall, "6." + style[6] + ".talk");
    Narr(kHall, "6." + style[6]);
    if (Is(6, kHall, Key("5.", kRomance) + ".labels", 1)) Fail = true;   // pulled the hand away
    if (Is(6, kHall, Key("5.", kComedy) + ".labels", 1)) Normal = true;  // held back the laugh
  }
  if (Next == 7) {
    Talk(kHall, "7.talk");
    Narr(kHall, "7");
  }
  if (Next == 8) {
    TalkText->text.clear();
    ShowTalk(false);
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      movieScene2 = false;
      movieScene3 = true;
      Next = 0;
    }
  }
}

void DateManager::MovieScene3() {
  if (Next == 0) {
    ShowPhoto(false);
    Place(Word(kAfter, "0.place"), 2);
    Narr(kAfter, "0");
    FadeIn();
  }
  if (Next == 1) {
    ShowPhoto(true);
    StartCoroutine(PhotoImageShow(0));
    Draw();
    Next = 2;
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kAfter, Key("3.r", ranChoice));
    Narr(kAfter, "3");
  }
  if (Next == 4) {
    Talk(kAfter, "4.talk");
    Narr(kAfter, "4");
  }
  if (Next == 5) {
    Talk(kAfter, "5.talk");
    Narr(kAfter, "5");
    Panel(kAfter, "5.labels", 29);
  }
  if (Next == 6) {
    Talk(kAfter, "6.talk");
    Narr(kAfter, "6");
  }
  if (Next == 7) {
    TalkText->text.clear();
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Narr(kAfter, "7");
    Next = 8;
  }
  if (Next == 9) {
    ShowPhoto(false);
    TalkText->text.clear();
    ShowTalk(false);
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      movieScene3 = false;
      Next = 0;
      foodScene = true;
    }
  }
}

}  // namespace lumi
