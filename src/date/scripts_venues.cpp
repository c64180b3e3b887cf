// The amusement park, the singing room, the water park, the baseball stadium and the seaside.
// Their routes are not written yet: until they are, the first scene of each is a short bridge of
// its own (the venue's place, the meeting, a line of what the couple did there and the choice of
// restaurant) that leads to the meal, so that every place chosen in the room plays to the end.
// The later scenes of these routes have no steps yet and are never reached.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kBridge = "VenueBridge";
}  // namespace

void DateManager::VenueBridge(bool& flag, std::string_view venue, int background) {
  const std::string v(venue);
  if (Next == 0) {
    Place(Word(kBridge, v + ".place"), background);
    Narr(kBridge, v + ".0");
    FadeIn();
  }
  if (Next >= 1 && Next <= 8) StartHello();
  if (Next == 9) Narr(kBridge, v + ".9");
  if (Next == 10) {
    Talk(kBridge, "10.talk");
    Narr(kBridge, "10");
  }
  if (Next == 11) {
    Talk(kBridge, "11.talk");
    Narr(kBridge, "11");
    Panel(kBridge, "11.labels", 29);
  }
  if (Next == 12) {
    Talk(kBridge, "12.talk");
    Narr(kBridge, "12");
  }
  if (Next == 13) {
    TalkText->text.clear();
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Narr(kBridge, "13");
    Next = 14;
  }
  if (Next == 15) {
    ShowPhoto(false);
    TalkText->text.clear();
    ShowTalk(false);
    MainText->text.clear();
    FadeOut();
    if (SceneEnd) {
      flag = false;
      Next = 0;
      foodScene = true;
    }
  }
}

void DateManager::ParkScene() { VenueBridge(parkScene, "park", 5); }
void DateManager::ParkSceneMan() { VenueBridge(parkScene, "park", 5); }
void DateManager::SongScene() { VenueBridge(songScene, "singing", 6); }
void DateManager::WaterParkSceneScene() { VenueBridge(WaterParkScene, "waterpark", 28); }
void DateManager::BaesBallScene() { VenueBridge(baesBallScene, "baseball", 30); }
void DateManager::SeaScene() { VenueBridge(seaScene, "sea", 20); }

void DateManager::ParkScene2() {}
void DateManager::SongScene2() {}
void DateManager::WaterParkSceneScene2() {}
void DateManager::BaesBallScene2() {}
void DateManager::BaesBallScene3() {}
void DateManager::SeaScene2() {}
void DateManager::SeaScene3() {}
void DateManager::SeaScene4() {}
void DateManager::SeaScene4_1() {}
void DateManager::SeaScene5() {}
void DateManager::SeaScene6() {}
void DateManager::SeaScene7() {}
void DateManager::SeaScene8() {}

}  // namespace lumi
