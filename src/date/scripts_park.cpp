// The amusement park and the singing room. The park: the ticket booth where the couple meet, then
// two different rides out of four (a ride taken already is refused and the panel comes back), the
// parade and the choice of restaurant. The singing room: the downtown street where they meet, then
// the couple room where the partner sings, the player sings back, a duet and the machine's score.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kBooth = "ParkScene";
constexpr std::string_view kPark = "ParkScene2";
constexpr std::string_view kStreet = "SongScene";
constexpr std::string_view kSinging = "SongScene2";

// The booth's panel (ParkScene 10.labels): queue together, or wait on the bench.
enum BoothAnswer { kTogether = 0, kBench = 1 };

// The rides of the park's panel (ParkScene2 4.labels), in the order of `playOn`, and their pictures.
constexpr int kRides = 4;
constexpr int kRidePicture[kRides] = {0, 20, 2, 1};
constexpr int kParadePicture = 22;
// Steps of the refusal of a ride taken already.
constexpr int kRefused = 99;
constexpr int kAskAgain = 100;

// The singing room's panels: the style asked of the partner (SongScene2 4.labels), the player's
// song (8.labels; the second follows the player's sex) and the machine's score screen.
enum Request { kBallad = 0, kDance = 1, kRap = 2, kNotInTheMood = 3 };
enum OwnSong { kHeavyMetal = 3 };
constexpr int kScorePicture = 23;
}  // namespace

void DateManager::ParkScene() {
  Debug::Log("공원갔니?");
  if (Next == 0) {
    Place(Word(kBooth, "0.place"), 5);
    Narr(kBooth, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kBooth, "9.talk");
  if (Next == 10) {
    Narr(kBooth, "10");
    Panel(kBooth, "10.labels", 5);
  }
  // The panel's labels and the answers' wording follow the partner's sex.
  for (int answer : {kTogether, kBench}) {
    if (!Is(5, kBooth, "10.labels", answer)) continue;
    const std::string a = std::to_string(answer);
    if (Next == 11) {
      Talk(kBooth, "11." + a + ".talk");
      Narr(kBooth, "11." + a);
    }
    if (Next == 12) {
      Talk(kBooth, "12." + a + ".talk");
      Narr(kBooth, "12." + a);
      if (answer == kBench) Normal = true;
    }
  }
  if (Next == 13) {
    Narr(kBooth, "13");
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Next = 14;
  }
  if (Next == 15) {
    TalkText->text.clear();
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      parkScene = false;
      parkScene2 = true;
      Next = 0;
    }
  }
}

// The twin for a woman: the same steps, and leaving her to queue alone spoils the date.
void DateManager::ParkSceneMan() {
  ParkScene();
  if (Next == 11 && Is(5, kBooth, "10.labels", kBench)) Fail = true;
}

void DateManager::ParkScene2() {
  // Read when asked: the ride is chosen in the frame whose later beats already use it.
  auto ride = [this] {
    for (int r = 0; r < kRides; ++r)
      if (Is(6, kPark, "4.labels", r)) return r;
    return -1;
  };
  auto taken = [this](int r) { return r < static_cast<int>(playOn.size()) && playOn[r]; };

  if (Next == 0) {
    playOn.assign(kRides, false);
    Place(Word(kPark, "0.place"), 4);
    Narr(kPark, "0");
    FadeIn();
  }
  if (Next == 1) {
    StartCoroutine(PhotoImageShow(0));
    Next = 2;
  }
  if (Next == 3) {
    ShowTalk(true);
    Talk(kPark, "3.talk");
    Narr(kPark, "3");
  }
  if (Next == 4) {
    const std::string turn = playCount == 0 ? "first" : "again";
    Talk(kPark, "4." + turn + ".talk");
    Narr(kPark, "4." + turn);
    Panel(kPark, "4.labels", 6);
  }
  if (Next == 5) {
    const int r = ride();
    if (r >= 0 && !taken(r)) {
      Talk(kPark, Key("5.", r) + ".talk");
      Narr(kPark, "5");
    } else {  // taken already: refused, and the panel comes back
      Next = kRefused;
      Talk(kPark, "5.taken.talk");
      Narr(kPark, "5.taken");
    }
  }
  if (Next == 6) {
    if (const int r = ride(); r >= 0) {
      if (playOn.size() < kRides) playOn.resize(kRides, false);
      playOn[r] = true;
      playCount += 1;
      TalkText->text.clear();
      ShowTalk(false);
      EventPicture(kRidePicture[r]);
      Narr(kPark, Key("6.", r));
    }
    Next = 7;
  }
  if (Next == 8) {
    if (const int r = ride(); r >= 0) {
      EventPicture(kRidePicture[r]);
      Narr(kPark, Key("8.", r));
    }
  }
  if (Next == 9) {
    PartnerPicture();
    StartCoroutine(PhotoImageShow(0));
    Next = 10;
  }
  if (Next == 11) {
    ShowTalk(true);
    if (const int r = ride(); r >= 0) {
      Talk(kPark, Key("11.", r) + ".talk");
      Narr(kPark, Key("11.", r));
    }
  }
  if (Next == 12) {
    if (playCount == 1) {
      Next = 4;  // the second ride: the panel opens in the next frame
    } else {
      Talk(kPark, "12.talk");
      Narr(kPark, "12");
    }
  }
  if (Next == 13) {
    Talk(kPark, "13.talk");
    Narr(kPark, "13");
  }
  if (Next == 14) {
    TalkText->text.clear();
    ShowTalk(false);
    EventPicture(kParadePicture);
    StartCoroutine(PhotoImageShow(0));
    Narr(kPark, "14");
    Next = 15;
  }
  if (Next == 17) {
    ShowTalk(true);
    PartnerPicture();
    Talk(kPark, "17.talk");
    Narr(kPark, "17");
  }
  if (Next == 18) {
    Talk(kPark, "18.talk");
    Narr(kPark, "18");
    Panel(kPark, "18.labels", 29);
  }
  if (Next == 19) {
    Talk(kPark, "19.talk");
    Narr(kPark, "19");
  }
  if (Next == 20) {
    TalkText->text.clear();
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Narr(kPark, "20");
    Next = 21;
  }
  if (Next == 22) {
    ShowPhoto(false);
    TalkText->text.clear();
    MainText->text.clear();
    ShowTalk(false);
    FadeOut();
    if (SceneEnd) {
      parkScene2 = false;
      Next = 0;
      foodScene = true;
    }
  }
  // Step 99 shows the refusal until the next-step button leads to 100.
  if (Next == kAskAgain) Next = 4;
}

void DateManager::SongScene() {
  Debug::Log("노래방갔니?");
  if (Next == 0) {
    Place(Word(kStreet, "0.place"), 6);
    Narr(kStreet, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kStreet, "9.talk");
  if (Next == 10) {
    Narr(kStreet, "10");
    Panel(kStreet, "10.labels", 5);
  }
  if (Next == 11) {
    for (int answer : {0, 1}) {
      if (!Is(5, kStreet, "10.labels", answer)) continue;
      Talk(kStreet, Key("11.", answer) + ".talk");
      Narr(kStreet, Key("11.", answer));
    }
  }
  if (Next == 12) {
    Talk(kStreet, "12.talk");
    Narr(kStreet, "12");
  }
  if (Next == 13) {
    Narr(kStreet, "13");
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Next = 14;
  }
  if (Next == 15) {
    TalkText->text.clear();
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      songScene = false;
      songScene2 = true;
      Next = 0;
    }
  }
}

void DateManager::SongScene2() {
  Debug::Log("노래방갔니?");
  auto request = [this] {
    for (int r = kBallad; r <= kNotInTheMood; ++r)
      if (Is(6, kSinging, "4.labels", r)) return r;
    return -1;
  };
  if (Next == 0) {
    ShowPhoto(false);
    Place(Word(kSinging, "0.place"), 7);
    Narr(kSinging, "0");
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
    Talk(kSinging, Key("3.r", ranChoice) + ".talk");
    Narr(kSinging, "3");
  }
  if (Next == 4) {
    Talk(kSinging, "4.talk");
    Narr(kSinging, "4");
    Panel(kSinging, "4.labels", 6);
  }
  if (Next >= 5 && Next <= 6) {
    if (const int r = request(); r >= 0) {
      const std::string key = std::to_string(Next) + "." + std::to_string(r);
      Talk(kSinging, key + ".talk");
      Narr(kSinging, key);
    }
  }
  if (Next == 7) {
    const bool declined = request() == kNotInTheMood;
    Talk(kSinging, declined ? "7.declined.talk" : "7.talk");
    Narr(kSinging, declined ? "7.declined" : "7");
    if (declined) Fail = true;
  }
  if (Next == 8) {
    Talk(kSinging, "8.talk");
    Narr(kSinging, "8");
    Panel(kSinging, "8.labels", 7);
  }
  if (Next == 9) {
    for (int s = 0; s < 4; ++s) {
      if (!Is(7, kSinging, "8.labels", s)) continue;
      Talk(kSinging, Key("9.", s) + ".talk");
      Narr(kSinging, Key("9.", s));
      if (s == kHeavyMetal) Normal = true;
    }
  }
  if (Next == 10) {
    Talk(kSinging, "10.talk");
    Narr(kSinging, "10");
  }
  if (Next == 11) {
    Talk(kSinging, "11.talk");
    Narr(kSinging, "11");
    Panel(kSinging, "11.labels", 8);
  }
  if (Next == 12) {
    for (int answer : {0, 1}) {
      if (!Is(8, kSinging, "11.labels", answer)) continue;
      Talk(kSinging, Key("12.", answer) + ".talk");
      Narr(kSinging, Key("12.", answer));
    }
  }
  if (Next == 13) {
    Talk(kSinging, "13.talk");
    Narr(kSinging, "13");
  }
  if (Next == 14) {
    Talk(kSinging, "14.talk");
    Narr(kSinging, "14");
  }
  if (Next == 15) {  // the machine always gives 100
    TalkText->text.clear();
    ShowTalk(false);
    EventPicture(kScorePicture);
    StartCoroutine(PhotoImageShow(0));
    Narr(kSinging, "15");
    Next = 16;
  }
  if (Next == 18) {
    ShowTalk(true);
    PartnerPicture();
    Talk(kSinging, "18.talk");
    Narr(kSinging, "18");
  }
  if (Next == 19) {
    Talk(kSinging, "19.talk");
    Narr(kSinging, "19");
    Panel(kSinging, "19.labels", 29);
  }
  if (Next == 20) {
    Talk(kSinging, "20.talk");
    Narr(kSinging, "20");
  }
  if (Next == 21) {
    TalkText->text.clear();
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Narr(kSinging, "21");
    Next = 22;
  }
  if (Next == 23) {
    ShowPhoto(false);
    TalkText->text.clear();
    MainText->text.clear();
    ShowTalk(false);
    FadeOut();
    if (SceneEnd) {
      songScene2 = false;
      foodScene = true;
      Next = 0;
    }
  }
}

}  // namespace lumi
