// Going home together in the way chosen at the café: bus, subway, on foot, or piggyback.
#include "app/engine.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kHome = "GoHomeScene";
constexpr std::string_view kCafe = "DsessertScene";  // its 34.labels are the ways home
enum WayHome { kBus = 0, kSubway = 1, kWalk = 2, kPiggyback = 3 };
}  // namespace

void DateManager::GoHomeScene() { GoHome(); }
void DateManager::GoHomeSceneMan() { GoHome(); }

void DateManager::GoHome() {
  const char* way = nullptr;  // the wording key of the way home
  int background = 17;
  if (Is(13, kCafe, "34.labels", kBus))
    way = "bus", background = 15;
  else if (Is(13, kCafe, "34.labels", kSubway))
    way = "subway", background = 16;
  else if (Is(13, kCafe, "34.labels", kWalk))
    way = "walk";
  else if (Is(13, kCafe, "34.labels", kPiggyback))
    way = "piggyback";
  const std::string w = way ? way : "";

  if (Next == 0) {
    if (way) {
      Place(Word(kHome, "0." + w + ".place"), background);
      Narr(kHome, "0." + w);
    }
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3 && way) {
    ShowTalk(true);
    // The bus and the subway share the exchange, picked by ranChoice.
    Say(kHome, (w == "bus" || w == "subway") ? Key("3.ride.r", ranChoice) : "3." + w);
  }
  if (Next == 4) Say(kHome, "4");
  if (Next == 5) {
    Talk(kHome, "4.talk");
    Narr(kHome, "5");
  }
  if (Next == 6) Narr(kHome, "6");
  if (Next == 7) SlideOut(kHome, "7", 8);
  if (Next == 9 && EndScene(goHomeScene, {MainPhoto, TalkBox})) {
    Draw();
    resultScene = true;
  }
}

}  // namespace lumi
