// The end of every date: the homecoming, where the player says how the day was, and the final
// result with its kiss (or not), grade word and stamp.
#include "album/album_store.h"
#include "app/engine.h"
#include "audio/SoundManager.h"
#include "date/DateManager.h"

namespace lumi {

namespace {
constexpr std::string_view kHomecoming = "ResultScene";
constexpr std::string_view kFinal = "ResultScene2";
enum Verdict { kLovedIt = 0, kNotSure = 1 };
}  // namespace

void DateManager::ResultScene() {
  if (Next == 0) {
    Place(Word(kHomecoming, "0.place"), 18);
    Narr(kHomecoming, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3) {
    OpenTalk(kHomecoming, "3");
    Panel(kHomecoming, "3.labels", 14);
  }
  if (Next >= 4 && Next <= 6) {
    const std::string step = std::to_string(Next);
    if (Is(14, kHomecoming, "3.labels", kLovedIt)) {
      Talk(kHomecoming, "listening.talk");
      // After the sea trip the player recalls the trip rather than the meal and the café.
      Narr(kHomecoming, EventOn && Next != 6 ? step + ".sea" : step);
    } else if (Is(14, kHomecoming, "3.labels", kNotSure)) {
      if (Next == 4) Fail = true;
      Say(kHomecoming, step + ".unsure");
    }
  }
  // The partner answers what the player said: the lines after "not sure" do not speak of a
  // day that brought the two closer.
  if (Next == 7) Say(kHomecoming, Is(14, kHomecoming, "3.labels", kNotSure) ? "7.unsure" : "7");
  if (Next == 8) Say(kHomecoming, "8");
  if (Next == 9) {
    CloseTalk();
    StartCoroutine(PhotoImageShow2(0));
    NextButton->SetActive(false);
    Next = 11;
  }
  if (Next == 11) {  // only the result control moves on from here
    NextButton->SetActive(false);
    Narr(kHomecoming, "11");
    Result->SetActive(true);
  }
  if (Next == 12) {
    Result->SetActive(false);
    if (EndScene(resultScene, {MainPhoto, TalkBox})) {
      Advert(false);
      Draw();
      resultScene2 = true;
      Music(BGMEnd, 0.6f);
    }
  }
}

namespace {
const char* GradeKey(int grade) {
  static const char* const keys[] = {"pity", "ordinary", "great", "good"};
  return keys[grade];
}
}  // namespace

void DateManager::ResultScene2() {
  if (Next == 0) {
    Place(Word(kFinal, "0.place"), 18);
    Narr(kFinal, "0");
    FadeIn();
  }
  if (Next == 1) ShowAndPopIn(2);
  if (Next == 3) {
    ShowTalk(true);
    Talk(kFinal, "3.talk");
  }
  if (Next == 4) Say(kFinal, "4");
  if (Next == 5) Say(kFinal, "5");
  if (Next == 6) {
    StartCoroutine(PhotoImageShow3(0));
    Next = 7;
    ranChoice = Roll(0, 5);
  }
  const Grade grade = Evaluate();
  const std::string g = GradeKey(static_cast<int>(grade));
  if (Next == 8) {
    ResultText->text = Word(kFinal, "grade." + g);
    Say(kFinal, "8." + g);
    // The sound plays on the frame the kiss appears, and only then.
    if (grade == Grade::Great || grade == Grade::Good) {
      if (!KissImage->enabled)
        SoundManager::Play(*this, grade == Grade::Great ? &SoundManager::Button : &SoundManager::Kiss, 1);
      KissImage->enabled = true;
    }
  }
  if (Next == 9) {
    const char* bye = Fail ? "pity" : (Normal || ranChoice == 3) ? "ordinary" : ranChoice == 4 ? "love" : "thanks";
    Say(kFinal, std::string("9.") + bye);
  }
  if (Next == 10) {
    ResultText->enabled = true;
    KissImage->enabled = false;
    CloseTalk();
    StartCoroutine(PhotoImageShow2(0));
    ResultText->text = Word(kFinal, "grade." + g);
    Narr(kFinal, "10." + g);
    if (grade == Grade::Great) SoundManager::Play(*this, &SoundManager::ChoiceButton, 1);
    Next = 11;
  }
  if (Next == 12) {
    NextButton->SetActive(false);
    MainText->text.clear();
    if (!EndButton->activeSelf() && album::RecordDate(*this, static_cast<int>(grade))) album::ShowNewEnding(EndButton);
    EndButton->SetActive(true);
  }
}

}  // namespace lumi
