// The amusement park and the singing room. The park: the ticket booth where the couple meet, then
// two different rides out of four (a ride taken already is refused and the panel comes back), the
// parade and the choice of restaurant; the water park rides by the same steps. The singing room:
// the downtown street where they meet, then the couple room where the partner sings, the player
// sings back, a duet and the machine's score.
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

// The rides of the panels (ParkScene2 and WaterParkSceneScene2 4.labels), in the order of `playOn`
// and `playOn2`, their pictures, and the show after two rides: the parade, the wave pool.
constexpr int kRides = 4;
constexpr int kRidePicture[kRides] = {0, 20, 2, 1};
constexpr int kWaterRidePicture[kRides] = {39, 40, 41, 42};
constexpr int kParadePicture = 22;
constexpr int kWavePoolPicture = 43;
// Steps of the refusal of a ride taken already.
constexpr int kRefused = 99;
constexpr int kAskAgain = 100;
constexpr std::string_view kWaterRides = "WaterParkSceneScene2";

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
  if (Next == 10) Ask(kBooth, "10", 5);
  // The panel's labels and the answers' wording follow the partner's sex.
  Answers(kBooth, kBench);
  if (LeaveMeeting(kBooth, 13, parkScene)) parkScene2 = true;
}

// The twin for a woman: the same steps, and leaving her to queue alone spoils the date.
void DateManager::ParkSceneMan() {
  ParkScene();
  if (Next == 11 && Is(5, kBooth, "10.labels", kBench)) Fail = true;
}

void DateManager::ParkScene2() {
  ChooseRide(RidePark::Amusement);  // steps 0 to 6
  if (Next == 8) {
    if (const int r = Ride(kPark); r >= 0) {
      EventPicture(kRidePicture[r]);
      Narr(kPark, Key("8.", r));
    }
  }
  if (Next == 9) {
    PartnerPicture();
    PopIn(10);
  }
  AfterRide(RidePark::Amusement);  // steps 11 to 22
}

int DateManager::Ride(std::string_view scene) const {
  for (int r = 0; r < kRides; ++r)
    if (Is(6, scene, "4.labels", r)) return r;
  return -1;
}

// The ride is read when asked: it is chosen in the frame whose later beats already use it.
void DateManager::ChooseRide(RidePark park) {
  const bool water = park == RidePark::Water;
  const std::string_view scene = water ? kWaterRides : kPark;
  std::vector<bool>& played = water ? playOn2 : playOn;
  int32_t& turns = water ? playCount2 : playCount;
  auto taken = [&played](int r) { return r < static_cast<int>(played.size()) && played[r]; };

  if (Next == 0) {
    played.assign(kRides, false);
    Place(Word(scene, "0.place"), water ? 29 : 4);
    Narr(scene, "0");
    FadeIn();
  }
  if (Next == 1) PopIn(2);
  if (Next == 3) OpenTalk(scene, "3");
  if (Next == 4) {
    Say(scene, turns == 0 ? "4.first" : "4.again");
    Panel(scene, "4.labels", 6);
  }
  if (Next == 5) {
    const int r = Ride(scene);
    if (r >= 0 && !taken(r)) {
      Talk(scene, Key("5.", r) + ".talk");
      Narr(scene, "5");
    } else {  // taken already: refused, and the panel comes back
      Next = kRefused;
      Say(scene, "5.taken");
    }
  }
  if (Next == 6) {
    if (const int r = Ride(scene); r >= 0) {
      if (played.size() < kRides) played.resize(kRides, false);
      played[r] = true;
      turns += 1;
      CloseTalk();
      EventPicture(water ? kWaterRidePicture[r] : kRidePicture[r]);
      Narr(scene, Key("6.", r));
    }
    Next = 7;
  }
}

void DateManager::AfterRide(RidePark park) {
  const bool water = park == RidePark::Water;
  const std::string_view scene = water ? kWaterRides : kPark;
  const int32_t turns = water ? playCount2 : playCount;
  if (Next == 11) {
    ShowTalk(true);
    if (const int r = Ride(scene); r >= 0) Say(scene, Key("11.", r));
  }
  if (Next == 12) {
    if (turns == 1)
      Next = 4;  // the second ride: the panel opens in the next frame
    else
      Say(scene, "12");
  }
  if (Next == 13) Say(scene, "13");
  if (Next == 14) {
    CloseTalk();
    EventPicture(water ? kWavePoolPicture : kParadePicture);
    PopIn(15);
    Narr(scene, "14");
  }
  if (Next == 17) {
    ShowTalk(true);
    PartnerPicture();
    Say(scene, "17");
  }
  Restaurant(scene, 18, water ? WaterParkScene2 : parkScene2);  // steps 18 to 22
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
  if (Next == 10) Ask(kStreet, "10", 5);
  if (Next == 11) {
    for (int answer : {0, 1})
      if (Is(5, kStreet, "10.labels", answer)) Say(kStreet, Key("11.", answer));
  }
  if (Next == 12) Say(kStreet, "12");
  if (LeaveMeeting(kStreet, 13, songScene)) songScene2 = true;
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
  if (Next == 1) ShowPopInAndDraw(2);
  if (Next == 3) {
    ShowTalk(true);
    Talk(kSinging, Key("3.r", ranChoice) + ".talk");
    Narr(kSinging, "3");
  }
  if (Next == 4) {
    Say(kSinging, "4");
    Panel(kSinging, "4.labels", 6);
  }
  if (Next >= 5 && Next <= 6) {
    if (const int r = request(); r >= 0) Say(kSinging, std::to_string(Next) + "." + std::to_string(r));
  }
  if (Next == 7) {
    const bool declined = request() == kNotInTheMood;
    Talk(kSinging, declined ? "7.declined.talk" : "7.talk");
    Narr(kSinging, declined ? "7.declined" : "7");
    if (declined) Fail = true;
  }
  if (Next == 8) {
    Say(kSinging, "8");
    Panel(kSinging, "8.labels", 7);
  }
  if (Next == 9) {
    for (int s = 0; s < 4; ++s) {
      if (!Is(7, kSinging, "8.labels", s)) continue;
      Say(kSinging, Key("9.", s));
      if (s == kHeavyMetal) Normal = true;
    }
  }
  if (Next == 10) Say(kSinging, "10");
  if (Next == 11) {
    Say(kSinging, "11");
    Panel(kSinging, "11.labels", 8);
  }
  if (Next == 12) {
    for (int answer : {0, 1})
      if (Is(8, kSinging, "11.labels", answer)) Say(kSinging, Key("12.", answer));
  }
  if (Next == 13) Say(kSinging, "13");
  if (Next == 14) Say(kSinging, "14");
  if (Next == 15) {  // the machine always gives 100
    CloseTalk();
    EventPicture(kScorePicture);
    PopIn(16);
    Narr(kSinging, "15");
  }
  if (Next == 18) {
    ShowTalk(true);
    PartnerPicture();
    Say(kSinging, "18");
  }
  Restaurant(kSinging, 19, songScene2);  // steps 19 to 23
}

}  // namespace lumi
