// The seaside: a day trip by train from Seoul Station to Haeundae. The beach ends in the video
// interlude "동영상씬", after which the date screen is loaded again and goes on from the sand (the
// names written there), the seafood restaurant with its game and wish, the platform for the train
// back and Seoul Station at night, then straight to the homecoming.
#include "app/engine.h"
#include "date/DateManager.h"
#include "shell/OpenStorePage.h"
#include "shell/scene_names.h"

namespace lumi {

namespace {
constexpr std::string_view kSeoul = "SeaScene";
constexpr std::string_view kTrain = "SeaScene2";
constexpr std::string_view kBusan = "SeaScene3";
constexpr std::string_view kBeach = "SeaScene4";
constexpr std::string_view kSand = "SeaScene5";
constexpr std::string_view kRestaurant = "SeaScene6";
constexpr std::string_view kPlatform = "SeaScene7";
constexpr std::string_view kNight = "SeaScene8";

// The snacks of the train (SeaScene2 9.labels) and the dishes of the restaurant (SeaScene6
// 4.labels) have their pictures in the same order from these.
constexpr int kFirstSnackPicture = 24;
constexpr int kFirstDishPicture = 30;
constexpr int kRunningPicture = 34;
constexpr int kSnackCartPicture = 35;
constexpr int kWindowPicture = 28;
constexpr int kSandPicture = 29;
constexpr int kGamePicture = 36;
constexpr int kTrainPicture = 37;

// The game app whose title the restaurant's lines name.
constexpr int kGameApp = 4;
enum Download { kLater = 0, kDownload = 1 };    // SeaScene6 7.labels
enum Review { kNotNow = 0, kLeaveReview = 1 };  // SeaScene7 5.labels
enum Toss { kPartnerWins = 0, kPlayerWins = 1 };
}  // namespace

void DateManager::SeaScene() {
  if (Next == 0) {
    Place(Word(kSeoul, "0.place"), 20);
    Narr(kSeoul, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kSeoul, "9.talk");
  if (Next == 10) {
    Talk(kSeoul, "10.talk");
    MainText->text.clear();
  }
  if (Next == 11) SlideOut(kSeoul, "11", 12);
  if (Next == 13) {
    Narr(kSeoul, "13");
    EventPicture(kRunningPicture);
    ShowAndPopIn(14);  // the pop-in raises it to 15
  }
  if (Next == 16) {
    PartnerPicture();
    if (EndScene(seaScene, {MainPhoto})) seaScene2 = true;
  }
}

void DateManager::SeaScene2() {
  if (Next == 0) {
    Place(Word(kTrain, "0.place"), 21);
    Narr(kTrain, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3) OpenTalk(kTrain, "3");
  if (Next == 4) Say(kTrain, "4");
  if (Next == 5) Say(kTrain, "5");
  if (Next == 6) {  // the snack cart: the attendant speaks until the snack comes
    EventPicture(kSnackCartPicture);
    ShowTalk(false);
    PopIn(7);
    Narr(kTrain, "6");
  }
  if (Next == 9) {
    OpenTalk(kTrain, "9");
    Panel(kTrain, "9.labels", 8);
  }
  if (Next == 10) Narr(kTrain, "10");
  if (Next == 11) Say(kTrain, "11");
  if (Next == 12) {
    CloseTalk();
    for (int s = 0; s < 4; ++s)
      if (Is(8, kTrain, "9.labels", s)) EventPicture(kFirstSnackPicture + s);
    PopIn(13);
    Narr(kTrain, "12");
  }
  if (Next == 15) {
    ShowTalk(true);
    PartnerPicture();
    Say(kTrain, "15");
  }
  if (Next == 16) Say(kTrain, "16");
  if (Next == 17) Say(kTrain, "17");
  if (Next == 18) {
    ShowTalk(false);
    EventPicture(kWindowPicture);
    Narr(kTrain, "18");
  }
  if (Next == 19) {
    ShowTalk(true);
    PartnerPicture();
    Say(kTrain, "19");
  }
  if (Next == 20) Say(kTrain, "20");
  if (Next == 21) SlideOut(kTrain, "21", 22);
  if (Next == 23 && EndScene(seaScene2, {MainPhoto})) seaScene3 = true;
}

void DateManager::SeaScene3() {
  if (Next == 0) {
    Place(Word(kBusan, "0.place"), 22);
    Narr(kBusan, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3) OpenTalk(kBusan, "3");  // by the partner's sex only
  if (Next == 4) Say(kBusan, "4");
  if (Next == 5) SlideOut(kBusan, "5", 6);
  if (Next == 7 && EndScene(seaScene3, {TalkBox, MainPhoto})) seaScene4 = true;
}

void DateManager::SeaScene4() {
  if (Next == 0) {
    Place(Word(kBeach, "0.place"), 23);
    PartnerPicture();
    Narr(kBeach, "0");
    FadeIn();
  }
  if (Next == 1) {
    ShowAndPopIn(2);
    OpenTalk(kBeach, "1");
  }
  if (Next == 4) OpenTalk(kBeach, "4");
  if (Next == 5) Say(kBeach, "5");
  // The interlude replaces this screen and everything of this date on it.
  if (Next == 6 && EndScene(seaScene4, {TalkBox, MainPhoto})) {
    Session::Date& h = HandOver();
    h.drawsHeld = true;
    h.drawsState = rng.state;
    h.drawsInc = rng.inc;
    SceneManager::LoadScene(scene::kSeaVideo);
  }
}

// The first frame of the date screen loaded again after the interlude.
void DateManager::SeaScene4_1() {
  Music(BGMEvent, 0.7f);
  ShowTalk(false);
  ClearTexts();
  if (TwoName && TwoName->label) Alpha = TwoName->label->color;
  ShowPhoto(false);
  seaScene4_1 = false;
  HandOver().seaScene4_1 = false;  // the interlude is over: a later start is a new date
  Next = 0;
  seaScene5 = true;  // later in the dispatch: its first step runs in this frame
}

void DateManager::SeaScene5() {
  if (Next == 0) {
    Place(Word(kSand, "0.place"), 24);
    Narr(kSand, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3) {
    ShowTalk(true);
    PartnerPicture();
    Say(kSand, "3");
  }
  if (Next == 4) Say(kSand, "4");
  if (Next == 5) Say(kSand, "5");
  if (Next == 6) Say(kSand, "6");
  if (Next == 7) {  // the names in the sand, still in the colour the screen gives them
    EventPicture(kSandPicture);
    if (TwoName) {
      TwoName->SetActive(true);
      if (TwoName->label) TwoName->label->text = Word(kSand, "7.names");
    }
    Narr(kSand, "7");
    ShowTalk(false);
    PopIn(8);  // the pop-in raises it to 9
  }
  if (Next == 10) {  // the names fade in by a fixed step each frame
    if (Alpha.a < 1) Alpha.a += 0.05f;
    if (TwoName && TwoName->label) TwoName->label->color = Alpha;
    Narr(kSand, "10");
  }
  if (Next == 11) {
    PartnerPicture();
    if (TwoName) TwoName->SetActive(false);
    OpenTalk(kSand, "11");
  }
  if (Next == 12) Say(kSand, "12");
  if (Next == 13) SlideOut(kSand, "13", 14);
  if (Next == 15 && EndScene(seaScene5, {MainPhoto})) seaScene6 = true;
}

void DateManager::SeaScene6() {
  // The lines that name the game: its title from the settings between a wording's two halves.
  auto titled = [this](const std::string& key) {
    return Word(kRestaurant, key + ".before") + engine().settings().PromoTitle(kGameApp) +
           Word(kRestaurant, key + ".after");
  };
  if (Next == 0) {
    Place(Word(kRestaurant, "0.place"), 25);
    Narr(kRestaurant, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3) OpenTalk(kRestaurant, "3");
  if (Next == 4) {
    OpenTalk(kRestaurant, "4");
    Panel(kRestaurant, "4.labels", 8);
  }
  if (Next == 5) Narr(kRestaurant, "5");
  if (Next == 6) Say(kRestaurant, "6");
  if (Next == 7) {
    TalkText->text = titled("7.talk");
    Narr(kRestaurant, "7");
    Panel(kRestaurant, "7.labels", 11);
  }
  // In the frame the answer is taken: on to step 10 by way of 9, opening the page at most once.
  if (Next == 8) Next = 9;
  if (Next == 9) {
    Next = 10;
    if (Is(11, kRestaurant, "7.labels", kDownload))
      OpenStorePage(*this, engine().settings().PromoStorePageUrl(kGameApp));
  }
  if (Next == 10) {
    ShowTalk(true);
    PartnerPicture();
    TalkText->text = titled("10.talk");
    Narr(kRestaurant, "10");
  }
  if (Next == 11) {
    CloseTalk();
    EventPicture(kGamePicture);
    MainText->text = titled("11");
  }
  if (Next == 12) {
    Next = 13;
    Advert(true);
  }
  if (Next == 13) {  // the game is a coin toss, drawn once
    ShowTalk(true);
    PartnerPicture();
    num = Roll(0, 2);
    if (num == kPartnerWins) {
      Say(kRestaurant, "13");
      Next = 15;
    } else {
      Next = 14;
    }
  }
  if (Next == 14) {  // the player won: a wish
    Say(kRestaurant, "14");
    Panel(kRestaurant, "14.labels", 12);
  }
  if (Next == 15 && num == kPlayerWins) Next = 16;  // the answer follows the wish at once
  if (Next == 16) Say(kRestaurant, num == kPlayerWins ? "16.won" : "16.lost");
  if (Next == 17) Say(kRestaurant, "17");
  if (Next == 18) {
    CloseTalk();
    for (int d = 0; d < 4; ++d)
      if (Is(8, kRestaurant, "4.labels", d)) EventPicture(kFirstDishPicture + d);
    PopIn(20);  // the pop-in raises it to 21
    Narr(kRestaurant, "18");
  }
  if (Next == 21) Narr(kRestaurant, "21");
  if (Next == 22) {
    ShowTalk(true);
    PartnerPicture();
    Say(kRestaurant, "22");
  }
  if (Next == 23) Say(kRestaurant, "23");
  if (Next == 24) Say(kRestaurant, "24");
  if (Next == 25) SlideOut(kRestaurant, "25", 26);
  if (Next == 27 && EndScene(seaScene6, {MainPhoto})) seaScene7 = true;
}

void DateManager::SeaScene7() {
  if (Next == 0) {
    Place(Word(kPlatform, "0.place"), 26);
    PartnerPicture();
    Narr(kPlatform, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(3);  // the pop-in raises it to 4
  if (Next == 4) OpenTalk(kPlatform, "4");
  if (Next == 5) {
    Say(kPlatform, "5");
    Panel(kPlatform, "5.labels", 11);
  }
  if (Next == 6) {  // in the frame the answer is taken
    Next = 7;
    if (Is(11, kPlatform, "5.labels", kLeaveReview)) OpenStorePage(*this, engine().settings().OwnStorePageUrl);
  }
  if (Next == 7) {
    CloseTalk();
    EventPicture(kTrainPicture);
    PopIn(8);  // the pop-in raises it to 9
    Narr(kPlatform, "7");
  }
  if (Next == 10) {
    CloseTalk();
    Narr(kPlatform, "10");
    Next = 11;
  }
  if (Next == 12 && EndScene(seaScene7, {TalkBox, MainPhoto})) seaScene8 = true;
}

void DateManager::SeaScene8() {
  if (Next == 0) {
    EventOn = true;  // the homecoming recalls the trip
    Place(Word(kNight, "0.place"), 27);
    PartnerPicture();
    Narr(kNight, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(3);  // the pop-in raises it to 4
  if (Next == 4) OpenTalk(kNight, "4");
  if (Next == 5) OpenTalk(kNight, "5");
  if (Next == 6) SlideOut(kNight, "6", 7);
  // The homecoming comes earlier in the dispatch and begins next frame.
  if (Next == 8 && EndScene(seaScene8, {TalkBox, MainPhoto})) resultScene = true;
}

}  // namespace lumi
