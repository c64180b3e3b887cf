// The water park: the entrance where the couple meet, then two different water rides out of four,
// each watched as a clip in the video view while the music is silent (a ride taken already is
// refused and the panel comes back), the wave pool and the choice of restaurant.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kGate = "WaterParkSceneScene";
constexpr std::string_view kInside = "WaterParkSceneScene2";

// The entrance's panel (WaterParkSceneScene 10.labels): praise the tickets, or belittle them.
enum GateAnswer { kThanks = 0, kNoFuss = 1 };

// The rides of the panel (WaterParkSceneScene2 4.labels), in the order of `playOn2`; each label is
// also the name of the ride's clip.
constexpr int kRides = 4;
constexpr int kRidePicture[kRides] = {39, 40, 41, 42};
constexpr int kWavePoolPicture = 43;
constexpr int kRefused = 99;
constexpr int kAskAgain = 100;
}  // namespace

void DateManager::WaterParkSceneScene() {
  if (Next == 0) {
    Place(Word(kGate, "0.place"), 28);
    Narr(kGate, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kGate, "9.talk");
  if (Next == 10) {
    Narr(kGate, "10");
    Panel(kGate, "10.labels", 5);
  }
  for (int answer : {kThanks, kNoFuss}) {
    if (!Is(5, kGate, "10.labels", answer)) continue;
    const std::string a = std::to_string(answer);
    if (Next == 11) {
      Narr(kGate, "11." + a);
      Talk(kGate, "11." + a + ".talk");
    }
    if (Next == 12) {
      Narr(kGate, "12." + a);
      Talk(kGate, "12." + a + ".talk");
      if (answer == kNoFuss) Normal = true;
    }
  }
  if (Next == 13) {
    Narr(kGate, "13");
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Next = 14;
  }
  if (Next == 15) {
    TalkText->text.clear();
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      WaterParkScene = false;
      WaterParkScene2 = true;
      Next = 0;
    }
  }
}

void DateManager::WaterParkSceneScene2() {
  auto ride = [this] {
    for (int r = 0; r < kRides; ++r)
      if (Is(6, kInside, "4.labels", r)) return r;
    return -1;
  };
  auto taken = [this](int r) { return r < static_cast<int>(playOn2.size()) && playOn2[r]; };

  if (Next == 0) {
    playOn2.assign(kRides, false);
    Place(Word(kInside, "0.place"), 29);
    Narr(kInside, "0");
    FadeIn();
  }
  if (Next == 1) {
    StartCoroutine(PhotoImageShow(0));
    Next = 2;
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kInside, "3.talk");
    Narr(kInside, "3");
  }
  if (Next == 4) {
    const std::string turn = playCount2 == 0 ? "first" : "again";
    Talk(kInside, "4." + turn + ".talk");
    Narr(kInside, "4." + turn);
    Panel(kInside, "4.labels", 6);
  }
  if (Next == 5) {
    const int r = ride();
    if (r >= 0 && !taken(r)) {
      Talk(kInside, Key("5.", r) + ".talk");
      Narr(kInside, "5");
    } else {  // taken already: refused, and the panel comes back
      Next = kRefused;
      Talk(kInside, "5.taken.talk");
      Narr(kInside, "5.taken");
    }
  }
  if (Next == 6) {
    if (const int r = ride(); r >= 0) {
      if (playOn2.size() < kRides) playOn2.resize(kRides, false);
      playOn2[r] = true;
      playCount2 += 1;
      TalkText->text.clear();
      ShowTalk(false);
      EventPicture(kRidePicture[r]);
      Narr(kInside, Key("6.", r));
    }
    Next = 7;
  }
  // The ride's clip covers the date's view while the music is silent; the clip is given on every
  // frame (the player goes on with the clip it holds) and the next-step button, outside the date's
  // view, leads back.
  if (Next == 8) {
    if (audioSource) audioSource->SetMute(true);
    if (EventView) EventView->SetActive(true);
    if (GameView) GameView->SetActive(false);
    if (View) View->SetClip(engine().resources().LoadVideo(style[6]));
  }
  if (Next == 9) {
    if (audioSource) audioSource->SetMute(false);
    if (EventView) EventView->SetActive(false);
    if (GameView) GameView->SetActive(true);
    PartnerPicture();
    StartCoroutine(PhotoImageShow(0));
    Next = 10;
  }
  if (Next == 11) {
    ShowTalk(true);
    if (const int r = ride(); r >= 0) {
      Talk(kInside, Key("11.", r) + ".talk");
      Narr(kInside, Key("11.", r));
    }
  }
  if (Next == 12) {
    if (playCount2 == 1) {
      Next = 4;  // the second ride: the panel opens in the next frame
    } else {
      Talk(kInside, "12.talk");
      Narr(kInside, "12");
    }
  }
  if (Next == 13) {
    Talk(kInside, "13.talk");
    Narr(kInside, "13");
  }
  if (Next == 14) {
    TalkText->text.clear();
    ShowTalk(false);
    EventPicture(kWavePoolPicture);
    StartCoroutine(PhotoImageShow(0));
    Narr(kInside, "14");
    Next = 15;
  }
  if (Next == 17) {
    ShowTalk(true);
    PartnerPicture();
    Talk(kInside, "17.talk");
    Narr(kInside, "17");
  }
  if (Next == 18) {
    Talk(kInside, "18.talk");
    Narr(kInside, "18");
    Panel(kInside, "18.labels", 29);
  }
  if (Next == 19) {
    Talk(kInside, "19.talk");
    Narr(kInside, "19");
  }
  if (Next == 20) {
    TalkText->text.clear();
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Narr(kInside, "20");
    Next = 21;
  }
  if (Next == 22) {
    ShowPhoto(false);
    TalkText->text.clear();
    MainText->text.clear();
    ShowTalk(false);
    FadeOut();
    if (SceneEnd) {
      WaterParkScene2 = false;
      Next = 0;
      foodScene = true;
    }
  }
  // Step 99 shows the refusal until the next-step button leads to 100.
  if (Next == kAskAgain) Next = 4;
}

}  // namespace lumi
