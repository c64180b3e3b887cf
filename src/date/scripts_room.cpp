// The first scenes of every date: the player's room (hairstyle, outfit, the partner's call and the
// place of the date), the way out of the house, and the meeting that opens every route.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kRoom = "MyRoomScene";
constexpr std::string_view kGo = "GoDateScene";
constexpr std::string_view kHello = "StartHello";

// The places of the room's panel that the room and the way out speak of (date/places.h).
enum PlaceChoice { kSinging = 2, kSeaWish = 3 };
static_assert(date::OptionOf("songScene") == kSinging && date::OptionOf("seaScene") == kSeaWish,
              "the room's singing room and seaside are the table's");
// Ways of the departure's panel (GoDateScene 2.labels).
enum Way { kBus = 0, kSubway = 1, kWalk = 2, kRun = 3 };
}  // namespace

// The places of the room's panel (date/scenes.h).
const DateManager::PlaceRow DateManager::kPlaces[] = {
#define LUMI_DATE_PLACE_ROW(option, flag, group, ordinary, ...) \
  {option, &date::DateState::flag, LUMI_DATE_FIRST(__VA_OPT__(&DateManager::__VA_ARGS__, ) nullptr)},
    LUMI_DATE_PLACES(LUMI_DATE_PLACE_ROW)
#undef LUMI_DATE_PLACE_ROW
};

void DateManager::MyRoomScene() { MyRoom(); }
void DateManager::MyRoomSceneMan() { MyRoom(); }

// Both room scripts share their steps; the wording and the room picture follow the partner's sex.
void DateManager::MyRoom() {
  if (Next == 0) {
    Place(Word(kRoom, "0.place"), Male ? 0 : 19);
    Narr(kRoom, Key("0.r", ranChoice));
    FadeIn();
  }
  if (Next == 1) Narr(kRoom, "1");
  if (Next == 2) Narr(kRoom, "2");
  if (Next == 3) Narr(kRoom, "3");
  if (Next == 4) Panel(kRoom, "4.labels", 0);
  if (Next == 5) Narr(kRoom, "5");
  if (Next == 6) Narr(kRoom, "6");
  if (Next == 7) Panel(kRoom, "7.labels", 1);
  if (Next == 8) Narr(kRoom, "8");
  if (Next == 9) {  // the phone rings until the call is answered (step 12)
    RectPhoneOn->SetActive(true);
    StartCoroutine(PhoneShow(0));
    Narr(kRoom, "9");
    Next = 10;
  }
  if (Next == 11) Narr(kRoom, "11");
  if (Next == 12) Narr(kRoom, "12");
  if (Next == 13) {
    ShowTalk(true);
    Talk(kRoom, "13.talk");
    Narr(kRoom, "phone");
  }
  if (Next == 14) {
    Talk(kRoom, "14.talk");
    Narr(kRoom, "phone");
  }
  if (Next == 15) Ask(kRoom, "15", 2);
  if (Next == 16) {
    Talk(kRoom, Is(2, kRoom, "15.labels", kSeaWish) ? "16.sea" : "16.talk");
    Narr(kRoom, "phone");
  }
  if (Next == 17) {
    if (Is(2, kRoom, "15.labels", kSeaWish)) {
      Talk(kRoom, Key("17.sea", Roll(0, 3)));
      Remember(2, Word(kRoom, "17.seaPlace"), kRoom, "17.seaPlace", date::kSeaPlace);
    } else {
      Talk(kRoom, "17.talk");
    }
    Next = 18;
  }
  if (Next == 19) Narr(kRoom, "19");
  if (Next == 20) {
    Talk(kRoom, "20.talk");
    Narr(kRoom, "phone");
  }
  if (Next == 21) {
    Narr(kRoom, "21");
    ShowTalk(false);
    RectPhoneOn->SetActive(false);
  }
  if (Next == 22) Narr(kRoom, "22");
  if (Next == 23 && Leave(myRoomScene)) {
    goDateScene = true;
    Draw();
    if (!LoadStart) Advert(true);
  }
}

void DateManager::GoDateScene() {
  // Read when asked: a choice taken in this frame counts at once.
  auto singing = [this] { return Is(2, kRoom, "15.labels", kSinging); };
  auto ride = [this] { return Is(3, kGo, "2.labels", kBus) || Is(3, kGo, "2.labels", kSubway); };
  if (Next == 0) {
    Place(Word(kGo, "0.place"), 1);
    Narr(kGo, Key("0.r", ranChoice));
    FadeIn();
  }
  if (Next == 1) Narr(kGo, "1");
  if (Next == 2) Ask(kGo, "2", 3);
  // The singing room is near home and is reached on foot; every other place by bus or subway.
  if (Next == 3) {
    if (!singing())
      Narr(kGo, ride() ? "3.ride" : "3.late");
    else
      Narr(kGo, Is(3, kGo, "2.labels", kRun) ? "3.singing.run" : "3.singing.walk");
  }
  if (Next == 4) {
    const bool fits = singing() ? !ride() : ride();
    if (!fits)
      Next = 2;  // the panel opens again
    else if (singing())
      Narr(kGo, "4.singing");
    else if (Is(2, kRoom, "17.seaPlace", date::kSeaPlace))
      Narr(kGo, "4.sea");
    else
      Narr(kGo, "4.go");
  }
  // On to the first scene of the place chosen in the room (date/scenes.h).
  if (Next == 5 && Leave(goDateScene)) {
    const int place = PlaceChosen();
    for (const PlaceRow& row : kPlaces) {
      if (row.option != place) continue;
      this->*row.flag = true;
      if (row.music) Music(this->*row.music, 0.7f);
    }
  }
}

int DateManager::PlaceChosen() const { return date::ChosenPlace(*this); }

// Steps 1 to 8 of the first scene of every route: the partner appears, greets, hears the
// player's answer and praises the hairstyle and outfit of the room.
void DateManager::StartHello() {
  if (Next == 1) Narr(kHello, "1");
  if (Next == 2) ShowPopInAndDraw(3);
  if (Next == 4) {
    ShowTalk(true);
    Talk(kHello, Key("4.r", ranChoice));
    Narr(kHello, "4");
  }
  if (Next == 5) {
    Narr(kHello, "5");
    Panel(kHello, Key("5.r", ranChoice), 4);
  }
  if (Next == 6) {
    MainText->text = style[4];
    if (!style[4].empty()) Talk(kHello, "6." + style[4]);
  }
  if (Next == 7) Say(kHello, "7");
  if (Next == 8) Narr(kHello, "8");
}

}  // namespace lumi
