/*
 * Plays one scripted scene as a state machine: while the scene's flag is up, Update runs
 * DateStartScene, which acts on the step counter Next and repeats a step's work on each frame
 * until Next moves. The button controls raise Next, and so does an answer on a panel. A panel
 * press travels through ButtonName, which ButtonNameCheak fills and QuestChice4 uses up. The
 * partner's name, his type and the panel's scale live in the engine's session; the rest of the
 * state belongs to the component and is set anew by Start.
 */
#include "date/DateManager1.h"

#include "app/engine.h"
#include "date/frame_steps.h"
#include "date/wording.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(DateManager1)

std::string& DateManager1::yourName() { return Session::Current().dateStart.yourName; }
int32_t& DateManager1::yourType() { return Session::Current().dateStart.yourType; }
float& DateManager1::addX_2() { return Session::Current().dateStart.addX_2; }

namespace {
constexpr std::string_view kScene = "DateStartScene";
constexpr const char* kPanelButtonTag = "문제버튼";
// One slot for each panel of the scene: steps 4, 7 and 15 store into slots 0, 1 and 2.
constexpr int kStyleSlots = 3;
// Every step of the fades and the pop is a fixed amount per frame.
constexpr float kFadeStep = 0.05f;
// Growing from 0.35 to 1 at this rate takes about 17 frames.
constexpr float kPopStep = 0.04f;
constexpr float kRingCount = 0.5f;
constexpr float kRingScale = 0.002f;
}  // namespace

void DateManager1::Describe(Describer& d) {
  d.Field("BackgroundName", &BackgroundName);
  d.Field("PhotoImage", &PhotoImage);
  d.Field("Fade", &Fade);
  d.Field("TalkBox", &TalkBox);
  d.Field("TalkText", &TalkText);
  d.Field("Chice4", &Chice4);
  d.Field("Chice4_Quest", &Chice4_Quest);
  d.Field("MainText", &MainText);
  d.Field("NextButton", &NextButton);
  d.Field("RectT", &RectT);
  d.Field("RectPhone", &RectPhone);
  d.Field("RectPhoneOn", &RectPhoneOn);
  d.Field("DefaultMyName", &DefaultMyName);
  d.Field("DefaultYourName", &DefaultYourName);

  d.Op("NextCountButton", [this] { NextCountButton(); });
  d.Op("ButtonNameCheak", [this] { ButtonNameCheak(); });
  d.Op("ChiceButton", [this] { ChiceButton(); });
}

void DateManager1::Start() {
  wording_ = &date::Wording::Packaged(engine().resources());
  std::string missing;
  // Keeps the first missing name only, so the log points at one part.
  auto need = [&](const void* p, const char* name) {
    if (!p && missing.empty()) missing = name;
  };
  need(BackgroundName, "BackgroundName");
  need(PhotoImage, "PhotoImage");
  need(Fade, "Fade");
  need(TalkBox, "TalkBox");
  need(TalkText, "TalkText");
  need(Chice4, "Chice4");
  need(MainText, "MainText");
  need(NextButton, "NextButton");
  need(RectT, "RectT");
  need(RectPhone, "RectPhone");
  need(RectPhoneOn, "RectPhoneOn");
  // An empty caption list would pass the null checks below, so the count is tested by itself.
  if (missing.empty() && Chice4_Quest.size() != 4) missing = "Chice4_Quest";
  for (auto* l : Chice4_Quest) need(l, "Chice4_Quest");
  ready_ = missing.empty();
  if (!ready_) Debug::Log("데이트 시작 화면에 없는 부분: " + missing);

  Next = 0;
  myName = DefaultMyName;
  yourName() = DefaultYourName;
  dateStartScene = true;
  // Black at first: with FadeOnOff still false, FadeIn brings this down to 0 during step 0.
  alpha = 1;
  style.assign(kStyleSlots, std::string());
  // Picks the opening narration: step 0 appends the number to "0.r", so 1 reads the line "0.r1".
  start = Random::Range(0, 3);
  yourType() = 3;
}

void DateManager1::Update() {
  if (!ready_) return;
  if (dateStartScene) DateStartScene();
}

// ------------------------------------------------------------------ controls

void DateManager1::NextCountButton() { Next += 1; }

// Takes a press only from an object with the panel tag; other selections leave ButtonName as it
// was.
void DateManager1::ButtonNameCheak() {
  const SelectedControl& selected = engine().Selected();
  if (selected.object && selected.tag == kPanelButtonTag) {
    Debug::Log(selected.name);
    ButtonName = selected.name;
  }
}

void DateManager1::ChiceButton() {
  ButtonNameCheak();
  Next += 1;
  addX_2() = 0.35f;
}

// ------------------------------------------------------------------ engine steps

void DateManager1::FadeIn() {
  if (!FadeOnOff && date::FadeStep(*Fade, alpha, 0, kFadeStep, 1)) FadeOnOff = true;
}

void DateManager1::FadeOut() {
  if (FadeOnOff && date::FadeStep(*Fade, alpha, 1, kFadeStep, 1)) FadeOnOff = false;
}

void DateManager1::TextAni() { date::PopStep(*RectT, addX_2(), kPopStep, 1); }

// Runs on each frame of a panel's step. Buttons are numbered from 1 and labels from 0, so
// "Button2" stores labels[1], raises Next, closes the panel and gives the next button back.
void DateManager1::QuestChice4(const std::vector<std::string>& captions, const std::vector<std::string>& labels,
                               int slot, std::size_t answering) {
  Chice4->SetActive(true);
  NextButton->SetActive(false);
  TextAni();
  for (std::size_t i = 0; i < captions.size() && i < Chice4_Quest.size(); ++i) Chice4_Quest[i]->text = captions[i];
  for (std::size_t i = 0; i < labels.size() && i < answering; ++i) {
    if (ButtonName == "Button" + std::to_string(i + 1)) {
      Next += 1;
      if (slot >= 0 && slot < static_cast<int>(style.size())) style[slot] = labels[i];
      Chice4->SetActive(false);
      NextButton->SetActive(true);
      // The next panel has to start its pop from the small size again.
      addX_2() = 0.35f;
    }
  }
  // A press lasts one frame, matched or not; otherwise an unanswered one could be taken by a later
  // panel.
  ButtonName.reset();
}

// Rings alongside the script until Next passes 11, then restores the scale, which the ring may
// have left at an uneven size.
Sequence DateManager1::PhoneShow(float time) {
  co_await Seconds(time);
  while (Next <= 11) {
    date::RingStep(*RectPhone, count, addS, kRingCount, kRingScale, 1);
    co_await NextFrame();
  }
  RectPhone->localScale = {1, 1, 1};
}

// ------------------------------------------------------------------ wording

std::optional<std::string> DateManager1::Line(std::string_view key) const {
  std::string out;
  if (!LineInto(out, key)) return std::nullopt;
  return out;
}

bool DateManager1::LineInto(std::string& out, std::string_view key) const {
  if (!wording_) return false;
  const std::string* text = lookUps_.Text(*wording_, kScene, key, {yourType(), true});
  if (!text) return false;
  lookUps_.Fill(out, *text, myName, yourName(), style);
  return true;
}

const std::vector<std::string>& DateManager1::Labels(std::string_view key) const {
  // Static, so the reference returned for a missing entry stays valid after the call.
  static const std::vector<std::string> kNone;
  const std::vector<std::string>* labels =
      wording_ ? lookUps_.Labels(*wording_, kScene, key, {yourType(), true}) : nullptr;
  return labels ? *labels : kNone;
}

// A missing key leaves the former text on the screen.
void DateManager1::Narr(std::string_view key) { LineInto(MainText->text, key); }

void DateManager1::Talk(std::string_view key) { LineInto(TalkText->text, key); }

// ------------------------------------------------------------------ the scene

void DateManager1::DateStartScene() {
  // The steps are tested in rising order without else, so a step that raises Next lets the
  // following one run in the same frame: an answer at step 4 shows narration "5" at once.
  if (Next == 0) {
    FadeIn();
    BackgroundName->text = Line("0.place").value_or(std::string());
    PhotoImage->sprite = nullptr;
    Narr("0.r" + std::to_string(start));
  }
  if (Next == 1) Narr("1");
  if (Next == 2) Narr("2");
  if (Next == 3) Narr("3");
  // The captions of the hairstyles are not all the labels they store.
  if (Next == 4) QuestChice4(Labels("4.captions"), Labels("4.labels"), 0);
  if (Next == 5) Narr("5");
  if (Next == 6) Narr("6");
  if (Next == 7) QuestChice4(Labels("7.labels"), Labels("7.labels"), 1);
  if (Next == 8) Narr("8");
  // Moves on to 10 by itself so that the ring is started once, not on every frame. Step 10 has no
  // work and waits for a press.
  if (Next == 9) {
    RectPhoneOn->SetActive(true);
    StartCoroutine(PhoneShow(0));
    Narr("9");
    Next = 10;
  }
  if (Next == 11) Narr("11");
  if (Next == 12) Narr("12");
  if (Next == 13) {
    TalkBox->SetActive(true);
    Talk("13.talk");
    Narr("phone");
  }
  if (Next == 14) Talk("14.talk");
  if (Next == 15) {
    Narr("15");
    // The fourth place is still to come: its button takes nothing and the panel stays open.
    QuestChice4(Labels("15.labels"), Labels("15.labels"), 2, 3);
  }
  if (Next == 16) {
    Talk("16.talk");
    Narr("phone");
  }
  if (Next == 17) Talk("17.talk");
  if (Next == 18) {
    Narr("18");
    TalkBox->SetActive(false);
    RectPhoneOn->SetActive(false);
  }
  if (Next == 19) Narr("19");
  if (Next == 20) FadeOut();
}

}  // namespace lumi
