// The baseball stadium: the entrance where the couple meet and pick their seats, the game with an
// event by the seat (the kiss camera finds the outfield) and a result drawn at random, and leaving
// the stadium to hear the result and choose where to eat.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kGate = "BaesBallScene";
constexpr std::string_view kStands = "BaesBallScene2";
constexpr std::string_view kAfter = "BaesBallScene3";

// The seats of the entrance's panel (BaesBallScene 10.labels) and their pictures.
enum Seat { kVip = 0, kCheering = 1, kOutfield = 2, kTable = 3 };
constexpr int kSeats = 4;
constexpr int kSeatPicture[kSeats] = {44, 45, 46, 47};
constexpr int kKissCameraPicture = 48;
}  // namespace

void DateManager::BaesBallScene() {
  if (Next == 0) {
    Place(Word(kGate, "0.place"), 30);
    Narr(kGate, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kGate, "9.talk");
  if (Next == 10) {
    Narr(kGate, "10");
    Panel(kGate, "10.labels", 5);
  }
  if (Next == 11) {
    Narr(kGate, "11");
    for (int s = 0; s < kSeats; ++s)
      if (Is(5, kGate, "10.labels", s)) Talk(kGate, Key("11.", s) + ".talk");
  }
  if (Next == 12) {
    Narr(kGate, "12");
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Next = 13;
  }
  if (Next == 14) {
    TalkText->text.clear();
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      baesBallScene = false;
      baesBallScene2 = true;
      Next = 0;
      Music(BGMEvent3, 0.7f);
    }
  }
}

void DateManager::BaesBallScene2() {
  int seat = -1;
  for (int s = 0; s < kSeats; ++s)
    if (Is(5, kGate, "10.labels", s)) seat = s;

  if (Next == 0) {
    Place(Word(kStands, "0.place"), 31);
    Narr(kStands, "0");
    FadeIn();
  }
  if (Next == 1) {
    StartCoroutine(PhotoImageShow(0));
    Next = 2;
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kStands, "3.talk");
    Narr(kStands, "3");
  }
  if (Next == 4) {
    TalkText->text.clear();
    ShowTalk(false);
    if (seat >= 0) EventPicture(kSeatPicture[seat]);
    StartCoroutine(PhotoImageShow(0));
    Narr(kStands, "4");
    Next = 5;
  }
  if (Next == 7 && seat >= 0) Narr(kStands, Key("7.", seat));
  if (Next == 8) {
    if (seat >= 0) Narr(kStands, Key("8.", seat));
    if (seat == kOutfield) {  // caught by the kiss camera
      TalkText->text.clear();
      ShowTalk(false);
      EventPicture(kKissCameraPicture);
      StartCoroutine(PhotoImageShow(0));
      Next = 9;
    } else {
      Next = 10;
    }
  }
  if (Next == 11) {
    Narr(kStands, "11");
    win = Random::Range(0, 3);  // on every frame: the last draw before the player moves on counts
  }
  if (Next == 12) {
    TalkText->text.clear();
    ShowTalk(false);
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      baesBallScene2 = false;
      baesBallScene3 = true;
      Next = 0;
      Music(BGMEvent, 0.7f);
    }
  }
}

void DateManager::BaesBallScene3() {
  if (Next == 0) {
    ShowPhoto(false);
    Place(Word(kAfter, "0.place"), 30);
    Narr(kAfter, Key("0.win", win));
    FadeIn();
  }
  if (Next == 1) {
    ShowPhoto(true);
    StartCoroutine(PhotoImageShow(0));
    Draw();
    PartnerPicture();
    Next = 2;
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kAfter, Key("3.r", ranChoice) + ".talk");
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
    MainText->text.clear();
    ShowTalk(false);
    FadeOut();
    if (SceneEnd) {
      baesBallScene3 = false;
      Next = 0;
      foodScene = true;
    }
  }
}

}  // namespace lumi
