// A short bridge to the meal for a venue whose route is not written (the venue's place, the
// meeting, a line of what the couple did there and the choice of restaurant). Every venue now has
// its own route, so no scene script calls it.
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

}  // namespace lumi
