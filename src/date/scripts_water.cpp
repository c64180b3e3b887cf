// The water park: the entrance where the couple meet, then two different water rides out of four,
// each watched as a clip in the video view while the music is silent (a ride taken already is
// refused and the panel comes back), the wave pool and the choice of restaurant. The steps around
// the ride are those of the amusement park (scripts_park.cpp), and so are the rides' pictures.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kGate = "WaterParkSceneScene";

// The entrance's panel (WaterParkSceneScene 10.labels): praise the tickets, or belittle them.
enum GateAnswer { kThanks = 0, kNoFuss = 1 };
}  // namespace

void DateManager::WaterParkSceneScene() {
  if (Next == 0) {
    Place(Word(kGate, "0.place"), 28);
    Narr(kGate, "0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Talk(kGate, "9.talk");
  if (Next == 10) Ask(kGate, "10", 5);
  Answers(kGate, kNoFuss);
  if (LeaveMeeting(kGate, 13, WaterParkScene)) WaterParkScene2 = true;
}

// Each label of the rides' panel is also the name of the ride's clip.
void DateManager::WaterParkSceneScene2() {
  ChooseRide(RidePark::Water);  // steps 0 to 6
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
    PopIn(10);
  }
  AfterRide(RidePark::Water);  // steps 11 to 22
}

}  // namespace lumi
