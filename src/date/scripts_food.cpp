// The meal and the dessert café that follow every venue but the seaside: ordering (or leaving it to
// the partner), the café's incident while the partner queues, the promoted app, the score draw and
// the choice of the way home.
#include "app/engine.h"
#include "audio/SoundManager.h"
#include "date/DateManager.h"
#include "shell/OpenStorePage.h"

namespace lumi {

namespace {
constexpr std::string_view kFood = "FoodScene";
constexpr std::string_view kCafe = "DsessertScene";

// The kinds of restaurant (FoodScene kinds) and their backgrounds.
constexpr int kKinds = 4;
constexpr int kKindBackground[kKinds] = {9, 8, 11, 10};
// The dishes' pictures follow the kinds in order, three each, from event picture 3.
constexpr int kFirstDishPicture = 3;
// Dessert pictures by the café panel's label (컵케익, 아이스크림, 푸딩).
constexpr int kDessertPicture[3] = {16, 15, 17};
constexpr int kAppPicture = 21;
constexpr int kManPicture = 18;
constexpr int kWomanPicture = 19;
// ranChoice from step 18 on for the bump incident.
constexpr int kBumped = 99;

enum CafeLabel { kChooseForMe = 3 };  // "니가골라줘" in DsessertScene 6.labels
enum Incident { kBump = 0, kStranger = 1, kClassmate = 2 };
}  // namespace

void DateManager::FoodScene() {
  int kind = -1;
  for (int k = 0; k < kKinds; ++k)
    if (Is(29, kFood, "kinds", k)) kind = k;
  const std::string dishes = Key("4.labels.", kind);

  if (Next == 0) {
    if (kind >= 0) Place(style[29], kKindBackground[kind]);
    Narr(kFood, "0");
    FadeIn();
  }
  if (Next == 1) ShowPopInAndDraw(2);
  if (Next == 3) {
    ShowTalk(true);
    Talk(kFood, Key("3.r", ranChoice));
    Narr(kFood, "3");
  }
  if (Next == 4) {
    Say(kFood, "4");
    if (kind >= 0) Panel(kFood, dishes, 8);
  }
  if (Next == 5) {  // in the frame the order is taken
    Draw();
    if (kind >= 0 && Is(8, kFood, dishes, 3)) {  // left to the partner
      Remember(8, Labels(kFood, dishes).at(ranChoice), kFood, dishes, static_cast<int8_t>(ranChoice));
      Talk(kFood, Key("5.talk.", kind));
      Narr(kFood, Key("5.", kind));
    } else {
      Narr(kFood, "5");
    }
    Next = 8;
  }
  if (Next == 9) {
    ShowPhoto(false);
    CloseTalk();
    Narr(kFood, "9");
  }
  if (Next == 10) {
    for (int k = 0; k < kKinds; ++k)
      for (int d = 0; d < 3; ++d)
        if (Is(8, kFood, Key("4.labels.", k), d)) EventPicture(kFirstDishPicture + 3 * k + d);
    ShowAndPopIn(11);
  }
  if (Next == 12) Narr(kFood, "12");
  if (Next == 13) Narr(kFood, "13");
  if (Next == 14) Ask(kFood, "14", 9);
  if (Next == 15) {
    PartnerPicture();
    PopIn(16);
  }
  if (Next == 17) OpenTalk(kFood, "17");
  if (Next == 18) Say(kFood, "18");
  if (Next == 19) Say(kFood, "19");
  if (Next == 20) SlideOut(kFood, "20", 21);
  if (Next == 22) {
    if (EndScene(foodScene, {MainPhoto, TalkBox})) dsessertScene = true;
    Draw();  // on every frame: the last draw picks the café
  }
}

void DateManager::DsessertScene() { Dessert(); }
void DateManager::DsessertSceneMan() { Dessert(); }

void DateManager::Dessert() {
  if (Next == 0) {
    if (ranChoice >= 0 && ranChoice <= 2) Place(Word(kCafe, "0.place"), 12 + ranChoice);
    Narr(kCafe, "0");
    FadeIn();
  }
  if (Next == 1) ShowPopInAndDraw(4);  // the pop-in raises it to 5
  if (Next == 5) OpenTalk(kCafe, "5");
  if (Next == 6) Ask(kCafe, "6", 10);
  if (Next == 7) {
    if (Is(10, kCafe, "6.labels", kChooseForMe)) {
      // The partner picks by the number drawn at step 1.
      if (ranChoice >= 0 && ranChoice <= 2)
        Remember(10, Labels(kCafe, "6.labels").at(ranChoice), kCafe, "6.labels", static_cast<int8_t>(ranChoice));
      Talk(kCafe, "7.talk");
    } else {
      Narr(kCafe, "7");
    }
  }
  if (Next == 8) Say(kCafe, "8");
  if (Next == 9) {
    SlideOut(kCafe, "9", 10);
    Draw();  // the incident at the table
  }
  if (Next == 10) Narr(kCafe, "9");
  if (Next == 11) {
    EventPicture(kAppPicture);
    RectPhotoImage->localPosition = {0, 230, 0};
    RectPhotoImage->localScale = {1, 1, 1};
    Narr(kCafe, "11");
  }
  if (Next == 12) Ask(kCafe, "12", 11);
  if (Next == 13) {
    ShowPhoto(false);
    Next = 14;
    if (Is(11, kCafe, "12.labels", 1)) OpenStorePage(*this, engine().settings().PromoStorePageUrl(1));
  }
  if (Next == 14) Narr(kCafe, "14");
  if (Next == 15) {
    // A man bumps, a stranger of the other sex speaks, or a classmate of the player's own sex.
    const bool woman = Male ? ranChoice == kClassmate : ranChoice == kStranger;
    EventPicture(woman ? kWomanPicture : kManPicture);
    ShowAndPopIn(16);
  }
  if (Next == 17) Narr(kCafe, Key("17.r", ranChoice));
  if (Next == 18) {
    if (ranChoice == kBump) {
      Narr(kCafe, "18.bump");
      PartnerPicture();
      StartCoroutine(PhotoImageShow(0));
      ranChoice = kBumped;  // the pop-in raises Next to 19
    } else if (ranChoice == kStranger) {
      ShowTalk(true);
      Talk(kCafe, "18.stranger.talk");
    } else if (ranChoice == kClassmate) {
      ShowTalk(true);
      Talk(kCafe, "18.classmate.talk");
    }
  }
  if (Next == 19) {
    if (ranChoice == kBumped) {
      OpenTalk(kCafe, "19.bump");
    } else if (ranChoice == kStranger) {
      Say(kCafe, "19.stranger");
      Panel(kCafe, "19.stranger.labels", 12);
    } else if (ranChoice == kClassmate) {
      Say(kCafe, "19.classmate");
      Panel(kCafe, "19.classmate.labels", 12);
    }
  }
  if (Next == 20) {
    if (ranChoice == kBumped) {
      EventPicture(kManPicture);
      Say(kCafe, "20.bump");
    } else if (ranChoice == kStranger || ranChoice == kClassmate) {
      const std::string who = ranChoice == kStranger ? "stranger" : "classmate";
      const std::string labels = "19." + who + ".labels";
      for (int answer : {0, 1}) {
        if (!Is(12, kCafe, labels, answer)) continue;
        if (answer == 1) Fail = true;  // gave the number away, or called the partner just an acquaintance
        Say(kCafe, "20." + who + "." + std::to_string(answer));
      }
    }
  }
  if (Next == 21) {
    if (ranChoice == kBumped) {
      PartnerPicture();
      Say(kCafe, "21.bump");
    } else if (ranChoice == kStranger) {
      Say(kCafe, "21.stranger");
    } else if (ranChoice == kClassmate) {
      Say(kCafe, "21.classmate");
    }
  }
  if (Next == 22) {
    PartnerPicture();
    if (ranChoice == kBumped)
      Say(kCafe, "22.bump");
    else if (ranChoice == kStranger || ranChoice == kClassmate)
      Say(kCafe, "22");
  }
  if (Next == 23) {
    for (int d = 0; d < 3; ++d)
      if (Is(10, kCafe, "6.labels", d)) EventPicture(kDessertPicture[d]);
    CloseTalk();
    PopIn(24);
  }
  if (Next == 25) Narr(kCafe, "25");
  if (Next == 26) Narr(kCafe, "26");
  if (Next == 27) {
    PartnerPicture();
    ShowTalk(true);
    Narr(kCafe, "27");
    Talk(kCafe, "27.talk");
  }
  if (Next == 28) Say(kCafe, "28");
  if (Next == 29) {  // the app's score: 50, 60, 70, 90 or 100
    const int score = Roll(0, 5);
    Narr(kCafe, Key("29.s", score));
    Talk(kCafe, Key("29.s", score) + ".talk");
    if (score == 4) SoundManager::Play(*this, &SoundManager::ChoiceButton, 1);
    Next = 30;
  }
  if (Next == 31) Say(kCafe, "31");
  if (Next == 32) {
    Talk(kCafe, "31.talk");
    Narr(kCafe, "32");
  }
  if (Next == 33) Say(kCafe, "33");
  if (Next == 34) {
    Say(kCafe, "34");
    Panel(kCafe, "34.labels", 13);
  }
  if (Next == 35) Say(kCafe, Is(13, kCafe, "34.labels", 3) ? "35.carry" : "35");
  if (Next == 36) SlideOut(kCafe, "36", 37);
  if (Next == 38 && EndScene(dsessertScene, {MainPhoto, TalkBox})) {
    Draw();
    goHomeScene = true;
  }
}

}  // namespace lumi
