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
  if (Next == 10) Ask(kGate, "10", 5);
  if (Next == 11) {
    Narr(kGate, "11");
    for (int s = 0; s < kSeats; ++s)
      if (Is(5, kGate, "10.labels", s)) Talk(kGate, Key("11.", s) + ".talk");
  }
  if (LeaveMeeting(kGate, 12, baesBallScene)) {
    baesBallScene2 = true;
    Music(BGMEvent3, 0.7f);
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
  if (Next == 1) PopIn(2);
  if (Next == 3) OpenTalk(kStands, "3");
  if (Next == 4) {
    CloseTalk();
    if (seat >= 0) EventPicture(kSeatPicture[seat]);
    PopIn(5);
    Narr(kStands, "4");
  }
  if (Next == 7 && seat >= 0) Narr(kStands, Key("7.", seat));
  if (Next == 8) {
    if (seat >= 0) Narr(kStands, Key("8.", seat));
    if (seat == kOutfield) {  // caught by the kiss camera
      CloseTalk();
      EventPicture(kKissCameraPicture);
      PopIn(9);
    } else {
      Next = 10;
    }
  }
  if (Next == 11) {
    Narr(kStands, "11");
    win = Roll(0, 3);  // on every frame: the last draw before the player moves on counts
  }
  if (Next == 12 && EndScene(baesBallScene2, {TalkBox})) {
    baesBallScene3 = true;
    Music(BGMEvent, 0.7f);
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
    ShowPopInAndDraw(2);
    PartnerPicture();
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kAfter, Key("3.r", ranChoice) + ".talk");
    Narr(kAfter, "3");
  }
  if (Next == 4) Say(kAfter, "4");
  Restaurant(kAfter, 5, baesBallScene3);  // steps 5 to 9
}

}  // namespace lumi
