// The date engine: start-up, the per-frame dispatch, fades, choice panels, the timed picture and
// phone sequences, music, advertisements and the end buttons. The scene scripts are in scripts_*.cpp.
#include "date/DateManager.h"

#include <algorithm>
#include <memory>

#include "ads/AdMobManager.h"
#include "album/album_store.h"
#include "app/engine.h"
#include "audio/SoundManager.h"
#include "date/DateHistory.h"
#include "date/frame_steps.h"
#include "date/wording.h"
#include "results/LoadPoupScipt.h"
#include "results/slot_keys.h"
#include "shell/OpenStorePage.h"
#include "shell/scene_names.h"

namespace lumi {

// Plays a date by running, each frame, the script of every scene whose flag is set; the scripts
// move on by the step number `Next`, which buttons, choice panels and picture sequences advance.
// Start takes the partner from the session, then either resumes a stored beat or opens the first
// scene. The scripts call the helpers here to write texts, open panels, move the picture and fade
// between scenes. Whenever the date waits for the player, StoreBeat saves the script state and the
// screen as one value, and Restore puts such a value back.
LUMI_REGISTER_COMPONENT(DateManager)

Session::Date& DateManager::HandOver() { return Session::Current().date; }

// The dispatch: one row a scene (date/scenes.h).
const DateManager::SceneRow DateManager::kScenes[] = {
#define LUMI_DATE_SCENE_ROW(flag, script, ...) \
  {&date::DateState::flag, &DateManager::script, &DateManager::LUMI_DATE_FIRST(__VA_ARGS__ __VA_OPT__(, ) script)},
    LUMI_DATE_SCENES(LUMI_DATE_SCENE_ROW)
#undef LUMI_DATE_SCENE_ROW
};

namespace {
using date::kStyleSlots;
// The tag of the choice panels' buttons.
constexpr const char* kPanelButtonTag = "문제버튼";

// The movements of a choice panel and of the picture sequences, per second of frame time: a
// panel's width grows to whole (from 0.35, about 0.26 s); the pop-in grows the picture from
// nothing to whole (about 0.4 s); the slide-out moves it sideways, right or left at random, until
// it is that far from the middle (about 0.6 s); the zoom grows it to 1 + kPhotoZoomEnd (1.5 s).
constexpr float kPanelPopRate = 2.5f, kPhotoPopRate = 2.5f;           // scale per second
constexpr float kPhotoSlideSpeed = 1000.0f, kPhotoSlideEnd = 600.0f;  // pixels per second, pixels
constexpr float kPhotoZoomRate = 0.2f, kPhotoZoomEnd = 0.3f;          // scale per second, scale
}  // namespace

void DateManager::Describe(Describer& d) {
  d.Field("BackgroundName", &BackgroundName);
  d.Field("NowBackground", &NowBackground);
  d.Field("MainPhoto", &MainPhoto);
  d.Field("PhotoImage", &PhotoImage);
  d.Field("Fade", &Fade);
  d.Field("TalkBox", &TalkBox);
  d.Field("TalkText", &TalkText);
  d.Field("Chice2", &Chice2);
  d.Field("Chice4", &Chice4);
  d.Field("Chice6", &Chice6);
  d.Field("MainText", &MainText);
  d.Field("Chice2_Quest", &Chice2_Quest);
  d.Field("Chice4_Quest", &Chice4_Quest);
  d.Field("Chice6_Quest", &Chice6_Quest);
  d.Field("BackgroundImage", &BackgroundImage);
  d.Field("ChiceImage", &ChiceImage);
  d.Field("NextButton", &NextButton);
  d.Field("Result", &Result);
  d.Field("KissImage", &KissImage);
  d.Field("ResultText", &ResultText);
  d.Field("ResultDoJang", &ResultDoJang);
  d.Field("EndButton", &EndButton);
  d.Field("BGMEnd", &BGMEnd);
  d.Field("BGMEvent", &BGMEvent);
  d.Field("BGMEvent2", &BGMEvent2);
  d.Field("BGMEvent3", &BGMEvent3);
  // `TwoName`, `EventView` and `GameView` may be absent: Start does not ask for them, so Screen
  // and Restore test each for null before use.
  d.Field("TwoName", &TwoName);
  d.Field("EventView", &EventView);
  d.Field("GameView", &GameView);
  d.Field("View", &View);
  d.Field("RectT", &RectT);
  d.Field("RectPhone", &RectPhone);
  d.Field("RectPhoneOn", &RectPhoneOn);
  d.Field("RectPhotoImage", &RectPhotoImage);

  d.Op("ButtonNameCheak", [this] { ButtonNameCheak(); });
  d.Op("NextCountButton", [this] { NextCountButton(); });
  d.Op("ChiceButton", [this] { ChiceButton(); });
  d.Op("AgainButton", [this] { AgainButton(); });
  d.Op("AgainDateButton", [this] { AgainDateButton(); });
  d.Op("MainButton", [this] { MainButton(); });
  d.Op("MainSceneButton", [this] { MainSceneButton(); });
  d.Op("AppPage", [this] { AppPage(); });
}

// The order matters: the parts are checked and the six-button grid is measured first, because
// Restore relies on `ready_`, `captions6_` and `audioSource`. Only then is the partner taken over,
// the generator set and a stored beat resumed. The function runs on even when a part is missing,
// so later lines that touch a part test it again.
void DateManager::Start() {
  wording_ = &date::Wording::Packaged(engine().resources());
  // Without one of its parts the screen cannot play a date; say which and stay still.
  std::string missing;
  // Keeps the first missing name only; later ones are passed over, so the log names one part at a
  // time.
  auto need = [&](const void* p, const char* name) {
    if (!p && missing.empty()) missing = name;
  };
  need(BackgroundName, "BackgroundName");
  need(NowBackground, "NowBackground");
  need(MainPhoto, "MainPhoto");
  need(PhotoImage, "PhotoImage");
  need(Fade, "Fade");
  need(TalkBox, "TalkBox");
  need(TalkText, "TalkText");
  need(Chice2, "Chice2");
  need(Chice4, "Chice4");
  need(Chice6, "Chice6");
  need(MainText, "MainText");
  need(NextButton, "NextButton");
  need(Result, "Result");
  need(KissImage, "KissImage");
  need(ResultText, "ResultText");
  need(ResultDoJang, "ResultDoJang");
  need(EndButton, "EndButton");
  need(RectT, "RectT");
  need(RectPhone, "RectPhone");
  need(RectPhoneOn, "RectPhoneOn");
  need(RectPhotoImage, "RectPhotoImage");
  // The later code indexes the scene's labels by fixed numbers (FitPanel6 reads the sixth), so a
  // list of another length counts as a missing part.
  if (missing.empty() && (Chice2_Quest.size() != 2 || Chice4_Quest.size() != 4 || Chice6_Quest.size() != 6))
    missing = "Chice2_Quest / Chice4_Quest / Chice6_Quest";
  for (auto* l : Chice2_Quest) need(l, "Chice2_Quest");
  for (auto* l : Chice4_Quest) need(l, "Chice4_Quest");
  for (auto* l : Chice6_Quest) need(l, "Chice6_Quest");
  ready_ = missing.empty();
  if (!ready_) Debug::Log("데이트 화면에 없는 부분: " + missing);
  // `captions6_` starts as the scene's own six labels; FitPanel6 adds to it and takes away from
  // it, while `Chice6_Quest` stays as the scene gave it.
  captions6_ = Chice6_Quest;
  sixAt_.clear();
  if (ready_)
    for (Label* l : Chice6_Quest) {
      GameObject* button = l->gameObject ? l->gameObject->parent() : nullptr;
      if (!button) {
        // One label without a parent button empties the whole list. FitPanel6 takes any size but
        // six as a sign that it cannot lay out the grid, and leaves the panel as it is.
        sixAt_.clear();
        break;
      }
      sixAt_.push_back(button->transform.localPosition);
    }

  // 1. A new date starts at step 0.
  Next = 0;
  // 2. From a save slot: the partner as the viewer last showed it.
  Session::Date& h = engine().session().date;
  if (h.LoadStart) {
    h.myName = LoadPoupScipt::MyName();
    h.yourName = LoadPoupScipt::ShownImageName();
    h.Picture = LoadPoupScipt::ShownPicture();
    const std::string& pass = LoadPoupScipt::ShownPass();
    bool man = false;
    // The slot keeps the partner's type as a text key, so each known code's key is compared with
    // it. Codes 10 to 12 are the male types: a key matching 12 sets `man`, one matching 20 does
    // not. Without a match `yourType` stays as handed over and `Male` becomes false.
    for (int32_t code : {10, 11, 12, 20, 21, 22}) {
      if (slots::TypeKeyOf(code) == std::optional<std::string_view>(pass)) {
        h.yourType = *slots::TypeNumberOf(code);
        man = code < 20;
        break;
      }
    }
    h.Male = man;
  }
  // A date opened on its screen with nobody handed over names both as an empty name field does.
  if (h.myName.empty()) h.myName = "???";
  if (h.yourName.empty()) h.yourName = "???";
  // The partner, as handed over, belongs to this date from here on.
  myName = h.myName;
  yourName = h.yourName;
  yourType = h.yourType;
  Male = h.Male;
  Picture = h.Picture;
  LoadStart = h.LoadStart;
  seaScene4_1 = h.seaScene4_1;
  // 3. The date begins in the room, unless it resumes the sea route.
  if (!seaScene4_1) myRoomScene = true;
  // 4.–8.
  alpha = 1;
  // Every slot exists from the start, as an empty string, so a line can be filled before the
  // player has answered anything.
  style.assign(kStyleSlots, std::string());
  if (seaScene4_1 && h.drawsHeld) {
    // Back from the sea route's interlude: the draws go on where the date left them.
    rng.state = h.drawsState;
    rng.inc = h.drawsInc;
  } else {
    // A new date's draws start from the engine's generator.
    Engine& e = engine();
    // Two draws make the 64-bit seed and a third goes in as the second argument of Seed.
    const uint64_t seed = (static_cast<uint64_t>(e.RandomBits()) << 32) | e.RandomBits();
    rng.Seed(seed, e.RandomBits());
  }
  // Held draws serve one start only; a later start must not pick up the same state again.
  h.drawsHeld = false;
  // Comes after the generator is set, since Roll draws from it.
  ranChoice = Roll(0, 3);
  audioSource = gameObject()->GetComponent<AudioSource>();
  if (PhotoImage) PhotoImage->sprite = Picture;
  // A date left unfinished, resumed from the main menu: its stored beat.
  if (!h.resume.empty()) {
    // The text is taken out of the session before it is decoded, so one that cannot be read is not
    // tried again at the next start; the date then simply begins anew. After a successful Restore
    // the function returns, so a resumed date skips the advertisement below.
    const std::string stored = std::move(h.resume);
    h.resume.clear();
    std::string why;
    if (auto state = date::DecodeStateText(stored, &why)) {
      Restore(*state);
      return;
    }
    Debug::Log("이어할 데이트를 읽지 못했습니다: " + why);
  }
  // 9. A date from a slot shows its advertisement now (from the result screen, after the room).
  if (LoadStart) Advert(true);
}

// `Male` picks which of a row's two scripts runs. StoreBeat comes last so that it sees the screen
// as this frame's scripts left it.
void DateManager::Update() {
  if (!ready_) return;
  // The flags in this order: a hand-over to a later flag runs that scene's first step this frame.
  for (const SceneRow& row : kScenes)
    if (this->*row.flag) (this->*(Male ? row.script : row.scriptMan))();
  StoreBeat();
}

// Writes the date to the store once for each beat, a moment when the date waits for the player. It
// runs every frame, so most of its work is finding out that nothing is new.
void DateManager::StoreBeat() {
  if (EndButton->activeSelf()) {
    // Once the end button shows, the date is over and the stored beat is dropped; `ended_` keeps
    // this from being repeated each frame.
    if (!ended_) {
      ended_ = true;
      date::BeatStore::Forget();
    }
    return;
  }
  // A picture sequence is under way and will still change `Next` or the buttons, so this is not a
  // state to resume from.
  if (running_ > 0) return;
  const bool panel = Chice2->activeSelf() || Chice4->activeSelf() || Chice6->activeSelf();
  const bool next = NextButton->activeSelf(), result = Result->activeSelf();
  // With no panel, no next button and no result on screen the player has nothing to press, as
  // during a fade.
  if (!panel && !next && !result) return;
  // A short signature of the beat: step 3 with an open panel gives "3p", step 4 with the next
  // button "4n", each followed by the names of the set scene flags. Equal signatures count as the
  // same beat.
  std::string beat = std::to_string(Next) + (panel ? "p" : "") + (next ? "n" : "") + (result ? "r" : "");
  for (const date::SceneFlag& f : date::kSceneFlags)
    if (this->*f.flag) beat += std::string(" ") + f.name;
  if (beat == beat_) return;
  // Set before the write, so a failed write is not tried again each frame; the next beat makes the
  // next attempt.
  beat_ = std::move(beat);
  ++beats_;
  // A store that cannot take the beat keeps the one before; the date goes on.
  if (!beatStore_.Write(BeatText(), engine().session().dateHistory)) Debug::Log("이어하기 기록을 저장하지 못했습니다");
}

// Tests the same conditions as StoreBeat without storing. `ready_` must be tested first, as the
// parts below may be null otherwise.
bool DateManager::AtBeat() const {
  if (!ready_ || ended_ || running_ > 0 || EndButton->activeSelf()) return false;
  return Chice2->activeSelf() || Chice4->activeSelf() || Chice6->activeSelf() || NextButton->activeSelf() ||
         Result->activeSelf();
}

// ------------------------------------------------------------------ the date as one value

namespace {
// Sprites are stored as their place in the scene's list. If a sprite is listed twice the lower
// index is given, which shows the same picture when restored.
int16_t IndexOf(const std::vector<Sprite>& list, const Sprite& sprite) {
  if (!sprite) return date::DateScreen::kNoPicture;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == sprite) return static_cast<int16_t>(i);
  return date::DateScreen::kNoPicture;
}
}  // namespace

date::DateState DateManager::State() const {
  date::DateState s = static_cast<const date::DateState&>(*this);
  s.ButtonName.reset();  // a press is taken within its frame; a beat has none waiting
  s.screen = Screen();
  return s;
}

// State() encoded without a copy of the state.
std::string DateManager::BeatText() const { return date::EncodeBeatText(*this, Screen()); }

// Reads the visible state back from the scene's objects, the counterpart of the second half of
// Restore: a part added to one must be added to the other. Before the screen is ready it returns
// the default value.
date::DateScreen DateManager::Screen() const {
  date::DateScreen v;
  if (!ready_) return v;
  using P = date::DateScreen;
  v.place = BackgroundName->text;
  v.background = IndexOf(BackgroundImage, NowBackground->sprite);
  // The partner's picture is tested first and stored as a mark, not an index, because Restore
  // takes it from `Picture`.
  v.photo = PhotoImage->sprite && PhotoImage->sprite == Picture ? P::kPartnerPicture
                                                                : IndexOf(ChiceImage, PhotoImage->sprite);
  v.narration = MainText->text;
  v.talk = TalkText->text;
  v.resultText = ResultText->text;
  for (auto& [panel, captions] : Panels()) {
    if (!panel->activeSelf()) continue;
    // The number of captions tells which panel is open: 2, 4, or 6 and more. Restore finds the
    // panel again by this number. Only the first open panel is kept.
    v.panel = static_cast<uint8_t>(captions->size());
    for (Label* l : *captions) v.captions.push_back(l->text);
    break;
  }
  auto bit = [&v](bool on, P::Part part) {
    if (on) v.shown |= part;
  };
  bit(MainPhoto->activeSelf(), P::kMainPhoto);
  bit(TalkBox->activeSelf(), P::kTalkBox);
  bit(NextButton->activeSelf(), P::kNextButton);
  bit(Result->activeSelf(), P::kResult);
  bit(EndButton->activeSelf(), P::kEndButton);
  bit(ResultDoJang->activeSelf(), P::kResultDoJang);
  bit(RectPhoneOn->activeSelf(), P::kRectPhoneOn);
  bit(TwoName && TwoName->activeSelf(), P::kTwoName);
  bit(EventView && EventView->activeSelf(), P::kEventView);
  bit(GameView && GameView->activeSelf(), P::kGameView);
  bit(MainText->enabled, P::kMainText);
  bit(KissImage->enabled, P::kKissImage);
  bit(ResultText->enabled, P::kResultText);
  if (audioSource && audioSource->clip) {
    const AudioClip* tracks[] = {&BGMEnd, &BGMEvent, &BGMEvent2, &BGMEvent3};
    // There is no break, so if two tracks are the same clip the later index is kept. With none of
    // the four playing, `music` keeps its default.
    for (int8_t i = 0; i < 4; ++i)
      if (*tracks[i] && audioSource->clip == *tracks[i]) v.music = i;
  }
  v.photoX = RectPhotoImage->localPosition.x;
  v.photoY = RectPhotoImage->localPosition.y;
  // The picture is scaled evenly, so x stands for all three axes.
  v.photoScale = RectPhotoImage->localScale.x;
  return v;
}

void DateManager::Restore(const date::DateState& state) {
  // Sequences of the old state must end before the new state is set; a pop-in still running would
  // otherwise add to the restored `Next` and move the picture.
  StopAllCoroutines();
  beat_.clear();  // the restored beat is stored again, as a beat reached
  // Going back cuts the history: the whole list is written again with the restored beat.
  beatStore_.Rewrite();
  // Replaces the whole script state in one go, including `screen`, which the rest of the function
  // then lays out on the scene.
  static_cast<date::DateState&>(*this) = state;
  ButtonName.reset();
  if (style.size() != kStyleSlots) style.resize(kStyleSlots);
  // The sprite is loaded again by its key when the resources have it; otherwise the one in the
  // state is kept.
  if (Picture && engine().resources().HasSprite(Picture->key)) Picture = engine().resources().LoadSprite(Picture->key);
  // The partner of the restored date is the one a replay of it meets.
  Session::Date& h = engine().session().date;
  h.myName = myName;
  h.yourName = yourName;
  h.yourType = yourType;
  h.Male = Male;
  h.Picture = Picture;
  h.LoadStart = LoadStart;
  h.seaScene4_1 = seaScene4_1;
  if (!ready_) return;

  using P = date::DateScreen;
  const date::DateScreen& v = screen;
  BackgroundName->text = v.place;
  // An index outside the list, such as the mark for no picture, clears the sprite.
  NowBackground->sprite = v.background >= 0 && v.background < static_cast<int>(BackgroundImage.size())
                              ? BackgroundImage[static_cast<std::size_t>(v.background)]
                              : nullptr;
  if (v.photo == P::kPartnerPicture)
    PhotoImage->sprite = Picture;
  else if (v.photo >= 0 && v.photo < static_cast<int>(ChiceImage.size()))
    PhotoImage->sprite = ChiceImage[static_cast<std::size_t>(v.photo)];
  else
    PhotoImage->sprite = nullptr;
  // The sprites above are set directly, not through Place and EventPicture, so the album has to be
  // told here.
  album::SeeScreen(v.background, v.photo);
  MainText->text = v.narration;
  TalkText->text = v.talk;
  ResultText->text = v.resultText;
  // Must come before the loop, which opens a panel only if its caption count equals `v.panel`. For
  // eight captions the large panel first gets its two extra buttons and then matches.
  if (v.panel >= 6) FitPanel6(v.panel);
  for (auto& [panel, captions] : Panels()) {
    const bool open = v.panel == captions->size();
    panel->SetActive(open);
    if (open)
      for (std::size_t i = 0; i < captions->size(); ++i)
        (*captions)[i]->text = i < v.captions.size() ? v.captions[i] : "";
  }
  auto on = [&v](P::Part part) { return (v.shown & part) != 0; };
  MainPhoto->SetActive(on(P::kMainPhoto));
  TalkBox->SetActive(on(P::kTalkBox));
  NextButton->SetActive(on(P::kNextButton));
  Result->SetActive(on(P::kResult));
  EndButton->SetActive(on(P::kEndButton));
  ResultDoJang->SetActive(on(P::kResultDoJang));
  RectPhoneOn->SetActive(on(P::kRectPhoneOn));
  if (TwoName) TwoName->SetActive(on(P::kTwoName));
  if (EventView) EventView->SetActive(on(P::kEventView));
  if (GameView) GameView->SetActive(on(P::kGameView));
  MainText->enabled = on(P::kMainText);
  KissImage->enabled = on(P::kKissImage);
  ResultText->enabled = on(P::kResultText);
  // The cover's colour is not stored by itself but follows from the restored `alpha`.
  Fade->color = Color::Black(alpha);
  RectPhotoImage->localPosition = {v.photoX, v.photoY, 0};
  RectPhotoImage->localScale = {v.photoScale, v.photoScale, v.photoScale};
  const AudioClip* tracks[] = {&BGMEnd, &BGMEvent, &BGMEvent2, &BGMEvent3};
  // `BGMEnd`, track 0, plays at 0.6 and the event tracks at 0.7. The track starts anew, as its
  // position is not stored. An index outside 0 to 3 leaves the sound as it is.
  if (v.music >= 0 && v.music < 4) Music(*tracks[v.music], v.music == 0 ? 0.6f : 0.7f);
  // The phone rings on over the beats of the call.
  if (on(P::kRectPhoneOn) && Next <= 11) StartCoroutine(PhoneShow(0));
}

// ------------------------------------------------------------------ controls

void DateManager::ButtonNameCheak() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  const SelectedControl& selected = engine().Selected();
  // Only a control with the panel buttons' tag counts as an answer; the press then waits in
  // `ButtonName` until QuestChice compares it with its button names.
  if (selected.object && selected.tag == kPanelButtonTag) {
    Debug::Log(selected.name);
    ButtonName = selected.name;
  }
}

void DateManager::NextCountButton() {
  Next += 1;
  SoundManager::Play(*this, &SoundManager::Button, 1);
}

void DateManager::ChiceButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  ButtonNameCheak();
  Next += 1;
  addX_2() = 0.35f;
}

void DateManager::AgainButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SceneManager::LoadScene(scene::kDate);
}

void DateManager::AgainDateButton() { AgainButton(); }

void DateManager::MainButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  SceneManager::LoadScene(scene::kMainMenu);
}

void DateManager::MainSceneButton() { MainButton(); }

void DateManager::AppPage() { OpenStorePage(*this, engine().settings().OwnStorePageUrl); }

// ------------------------------------------------------------------ engine steps

void DateManager::FadeIn() {
  // `FadeOnOff` is true while the scene is revealed. FadeIn works only while it is false and
  // FadeOut only while it is true, so scripts may call either every frame.
  if (FadeOnOff) return;
  // Clears the mark of the last fade-out. Were it left set, Leave in the new scene would end that
  // scene at once.
  SceneEnd = false;
  if (date::FadeStep(*Fade, alpha, 0, 1.5f, Time::deltaTime())) {
    NextButton->SetActive(true);
    MainText->enabled = true;
    FadeOnOff = true;
  }
}

void DateManager::FadeOut() {
  NextButton->SetActive(false);
  MainText->enabled = false;
  // `SceneEnd` is set only when the cover has closed fully; Leave waits for it before switching
  // scenes.
  if (FadeOnOff && date::FadeStep(*Fade, alpha, 1, 1.5f, Time::deltaTime())) {
    FadeOnOff = false;
    SceneEnd = true;
  }
}

// At 60 frames a second the width grows by about 0.042 a frame, so from 0.35 it is whole after 16
// frames.
void DateManager::TextAni() { date::PopStep(*RectT, addX_2(), kPanelPopRate, Time::deltaTime()); }

// A script calls this every frame while its step lasts: it opens the panel, writes the labels and
// looks for a press. A press stores the answer, closes the panel and advances `Next`, so a later
// test of `Next` in the same script already sees the new step this frame. A slot out of range
// advances the date without storing an answer.
void DateManager::QuestChice(GameObject* panel, const std::vector<Label*>& captions,
                             const std::vector<std::string>& labels, int slot) {
  // The panel is still closed only on the first call, so the sound plays once per opening.
  if (!panel->activeSelf()) SoundManager::Play(*this, &SoundManager::start, 1);
  panel->SetActive(true);
  NextButton->SetActive(false);
  TextAni();
  for (std::size_t i = 0; i < labels.size() && i < captions.size(); ++i) captions[i]->text = labels[i];
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Button names count from 1 and options from 0: "Button2" stores `labels[1]` in `style` and
    // option 1 in `chosen`.
    if (ButtonName == "Button" + std::to_string(i + 1)) {
      Next += 1;
      if (slot >= 0 && slot < static_cast<int>(style.size())) {
        style[slot] = labels[i];
        // `panelId_` is set by Panel just for this call. When a script calls a QuestChice function
        // directly it is empty, and Is finds no match for that answer.
        chosen[slot] = {panelId_, static_cast<int8_t>(i)};
      }
      panel->SetActive(false);
      NextButton->SetActive(true);
      // The next panel to open starts its growth from here again.
      addX_2() = 0.35f;
    }
  }
  // Dropped whether or not it matched, so that a press cannot answer a panel opened later.
  ButtonName.reset();
}

void DateManager::QuestChice2(const std::string& text1, const std::string& text2, int slot) {
  QuestChice(Chice2, Chice2_Quest, {text1, text2}, slot);
}

void DateManager::QuestChice4(const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, int slot) {
  QuestChice(Chice4, Chice4_Quest, {text1, text2, text3, text4}, slot);
}

void DateManager::QuestChice6(const std::string& text1, const std::string& text2, const std::string& text3,
                              const std::string& text4, const std::string& text5, const std::string& text6, int slot) {
  // Fits the panel back to six buttons, in case an earlier question left it larger.
  QuestChice(Chice6, FitPanel6(6), {text1, text2, text3, text4, text5, text6}, slot);
}

// Gives the large panel as many buttons as there are labels and returns their captions in order.
// Buttons past the sixth are copies of the sixth; the scene's own six are never removed, since `n`
// is at least 6.
const std::vector<Label*>& DateManager::FitPanel6(std::size_t n) {
  // Labels beyond the upper limit get no button; QuestChice stops writing at the last caption.
  n = std::clamp<std::size_t>(n, 6, date::DateScreen::kMostButtons);
  // The usual case, as Panel calls this every frame: the size already fits and nothing is moved.
  if (captions6_.size() == n || sixAt_.size() != 6) return captions6_;
  // Buttons past the labels go (at the frame's end; they are out of the panel at once).
  while (captions6_.size() > n) {
    engine().Destroy(captions6_.back()->gameObject->parent());
    captions6_.pop_back();
  }
  const GameObject* sixth = Chice6_Quest[5]->gameObject->parent();
  const GameObject* sixthText = Chice6_Quest[5]->gameObject;
  while (captions6_.size() < n) {
    const std::string number = std::to_string(captions6_.size() + 1);
    // The name and the tag are what make the copy work as an answer: ButtonNameCheak tests the
    // tag, and QuestChice compares the name, here "Button7" for the first one added.
    auto made = std::make_unique<GameObject>(&engine(), "Button" + number);
    made->tag = sixth->tag;
    made->transform.size = sixth->transform.size;
    made->transform.localScale = sixth->transform.localScale;
    made->transform.anchorMin = sixth->transform.anchorMin;
    made->transform.anchorMax = sixth->transform.anchorMax;
    made->transform.pivot = sixth->transform.pivot;
    if (sixth->image) {
      Image& im = made->AddImage();
      // Assigning the whole component also copies its pointer to the owning object, which would
      // then be the sixth button; the right owner is kept aside and put back. The button and the
      // label below need the same.
      GameObject* owner = im.gameObject;
      im = *sixth->image;
      im.gameObject = owner;
    }
    if (sixth->button) {
      Button& b = made->AddButton();
      GameObject* owner = b.gameObject;
      b = *sixth->button;
      b.gameObject = owner;
      b.caption = "선택 " + number;
    }
    auto text = std::make_unique<GameObject>(&engine(), sixthText->name);
    text->transform.size = sixthText->transform.size;
    text->transform.localPosition = sixthText->transform.localPosition;
    Label& l = text->AddLabel();
    GameObject* owner = l.gameObject;
    l = *sixthText->label;
    l.gameObject = owner;
    // Otherwise the copy would show the sixth label's text until QuestChice writes its own.
    l.text.clear();
    made->AddChild(std::move(text));
    Chice6->AddChild(std::move(made));
    // The pointer stays valid after the moves above: they hand over ownership, while the object
    // itself stays in place.
    captions6_.push_back(&l);
  }
  // The grid: two columns (three past eight labels, so that its top row stays below the date's
  // corner controls), rows from the top down, the scene's bottom row the last; a last row that is
  // not full stands in the middle.
  const std::size_t columns = n > 8 ? 3 : 2, rows = (n + columns - 1) / columns;
  // Relies on the scene's six standing in two columns and three rows, in reading order: labels 0
  // and 2 are one row apart, label 4 begins the bottom row, and labels 0 and 1 give the column
  // distance.
  const float step = sixAt_[0].y - sixAt_[2].y, bottom = sixAt_[4].y;
  const float middle = (sixAt_[0].x + sixAt_[1].x) / 2, apart = sixAt_[1].x - sixAt_[0].x;
  for (std::size_t i = 0; i < n; ++i) {
    GameObject* button = captions6_[i]->gameObject->parent();
    if (n == 6) {
      button->transform.localPosition = sixAt_[i];
      continue;
    }
    const std::size_t row = i / columns, column = i % columns;  // rows from the top
    // With 7 labels there are 2 columns and 4 rows. The last button, i = 6, has row 3 and is alone
    // in it, so it stands at `middle` and at `bottom`, while row 0 lies three steps higher. With
    // three columns a full row stands at `middle - apart`, `middle` and `middle + apart`.
    const std::size_t inRow = row + 1 == rows ? n - row * columns : columns;
    const float x = columns == 2 && inRow == 2
                        ? sixAt_[column].x
                        : middle + apart * (static_cast<float>(column) - static_cast<float>(inRow - 1) / 2);
    button->transform.localPosition = {x, bottom + step * static_cast<float>(rows - 1 - row), 0};
  }
  return captions6_;
}

// Unlike the picture sequences it holds no Running, so beats are stored while the phone rings;
// Restore starts it again for them.
Sequence DateManager::PhoneShow(float time) {
  co_await Seconds(time);
  // The pulse counts frames: it grows for 10, shrinks for 10 and rings every 20.
  while (Next <= 11) {
    if (date::RingStep(*RectPhone, count, addS, 1, 0.25f, Time::deltaTime()))
      SoundManager::Play(*this, &SoundManager::NextPage, 0.6f);
    co_await NextFrame();
  }
  // The loop may stop at any point of the pulse, so the size is set back to whole.
  RectPhone->localScale = {1, 1, 1};
}

// The pop-in. It adds one to `Next` itself when done, so the script must have set `Next` to a
// waiting step beforehand, as PopIn does.
Sequence DateManager::PhotoImageShow(float time) {
  const Running running(running_);
  SoundManager::Play(*this, &SoundManager::Result, 0.6f);
  NextButton->SetActive(false);
  RectPhotoImage->localPosition = {0, 230, 0};
  RectPhotoImage->localScale = {0, 0, 0};
  count = 0;
  co_await Seconds(time);
  while (true) {
    count += Time::deltaTime() * kPhotoPopRate;
    RectPhotoImage->localScale = {count, count, count};
    if (count >= 1) {
      // `count` is shared by the sequences, and the slide-out uses it as its starting x; zero
      // makes the slide begin in the middle.
      count = 0;
      Next += 1;
      // The last step usually overshoots 1, so the exact size is set.
      RectPhotoImage->localScale = {1, 1, 1};
      NextButton->SetActive(true);
      co_return;
    }
    co_await NextFrame();
  }
}

Sequence DateManager::PhotoImageShow2(float time) {
  const Running running(running_);
  SoundManager::Play(*this, &SoundManager::end, 0.6f);
  NextButton->SetActive(false);
  RectPhotoImage->localPosition = {0, 230, 0};
  RectPhotoImage->localScale = {1, 1, 1};
  co_await Seconds(time);
  // 0 slides to the right and 1 to the left.
  const int direction = Roll(0, 2);
  // `count` goes on from where the pop-in or the zoom before it left it.
  while (true) {
    count += (direction == 0 ? 1.0f : -1.0f) * Time::deltaTime() * kPhotoSlideSpeed;
    RectPhotoImage->localPosition = {count, 230, 0};
    if ((direction == 0 && count >= kPhotoSlideEnd) || (direction == 1 && count <= -kPhotoSlideEnd)) {
      // The slide does not touch `Next`: it brings the button back, and the player's press moves
      // the date on. In the result scene and at step 9 the button stays hidden.
      if (!resultScene && Next != 9) NextButton->SetActive(true);
      if (resultScene2) ResultDoJang->SetActive(true);
      co_return;
    }
    co_await NextFrame();
  }
}

// The zoom. Like the pop-in it advances `Next` itself when it ends.
Sequence DateManager::PhotoImageShow3(float time) {
  const Running running(running_);
  NextButton->SetActive(false);
  RectPhotoImage->localPosition = {0, 230, 0};
  RectPhotoImage->localScale = {1, 1, 1};
  count = 0;
  co_await Seconds(time);
  while (true) {
    count += Time::deltaTime() * kPhotoZoomRate;
    RectPhotoImage->localScale = {1 + count, 1 + count, 1 + count};
    if (count >= kPhotoZoomEnd) {
      count = 0;
      Next += 1;
      // Equals 1 + kPhotoZoomEnd; change the two together.
      RectPhotoImage->localScale = {1.3f, 1.3f, 1.3f};
      NextButton->SetActive(true);
      co_return;
    }
    co_await NextFrame();
  }
}

// ------------------------------------------------------------------ shared steps

std::optional<std::string> DateManager::Line(std::string_view scene, std::string_view key) const {
  std::string out;
  if (!LineInto(out, scene, key)) return std::nullopt;
  return out;
}

// Picks the text for the partner's type and sex, then fills in the names and the player's earlier
// answers. When there is no such text it returns false and leaves `out` untouched, so Narr and
// Talk keep the text already on screen.
bool DateManager::LineInto(std::string& out, std::string_view scene, std::string_view key) const {
  if (!wording_) return false;
  const std::string* text = lookUps_.Text(*wording_, scene, key, {yourType, Male});
  if (!text) return false;
  lookUps_.Fill(out, *text, myName, yourName, style);
  return true;
}

std::string DateManager::Word(std::string_view scene, std::string_view key) const {
  return Line(scene, key).value_or(std::string());
}

std::vector<std::string> DateManager::Labels(std::string_view scene, std::string_view key) const {
  if (!wording_) return {};
  const std::vector<std::string>* labels = lookUps_.Labels(*wording_, scene, key, {yourType, Male});
  if (!labels) return {};
  return *labels;
}

void DateManager::Narr(std::string_view scene, std::string_view key) {
  // The key is noted only when the text changed, so it names the line actually shown.
  if (LineInto(MainText->text, scene, key)) narrationKey_.assign(scene).append("/").append(key);
}

void DateManager::Talk(std::string_view scene, std::string_view key) {
  if (LineInto(TalkText->text, scene, key)) talkKey_.assign(scene).append("/").append(key);
}

void DateManager::ShowTalk(bool on) { TalkBox->SetActive(on); }
void DateManager::ShowPhoto(bool on) { MainPhoto->SetActive(on); }

void DateManager::Place(const std::string& label, int background) {
  // The label is set even if the index is out of range, so a negative index renames the place and
  // keeps the background.
  BackgroundName->text = label;
  if (background >= 0 && background < static_cast<int>(BackgroundImage.size())) {
    NowBackground->sprite = BackgroundImage[background];
    // Scripts repeat their steps every frame; the album is told only when the index differs from
    // the last one. EventPicture does the same for photos.
    if (background != markedPlace_) album::See(album::Kind::Place, background);
    markedPlace_ = background;
  }
}

void DateManager::EventPicture(int index) {
  if (index >= 0 && index < static_cast<int>(ChiceImage.size())) {
    PhotoImage->sprite = ChiceImage[index];
    if (index != markedPhoto_) album::See(album::Kind::Photo, index);
    markedPhoto_ = index;
  }
}

void DateManager::PartnerPicture() { PhotoImage->sprite = Picture; }

// Looks up the labels and picks the panel by their number. The answer is recorded under
// "scene/key", or under `as` when given, so that one question asked in several scenes can be
// tested under one name. With 0, 1, 3 or 5 labels no panel opens and the date does not advance
// here.
void DateManager::Panel(std::string_view scene, std::string_view key, int slot, std::string_view as) {
  static const std::vector<std::string> kNone;
  const std::vector<std::string>* found = wording_ ? lookUps_.Labels(*wording_, scene, key, {yourType, Male}) : nullptr;
  const std::vector<std::string>& l = found ? *found : kNone;
  if (as.empty())
    panelId_.assign(scene).append("/").append(key);
  else
    panelId_.assign(as);
  if (l.size() == 2)
    QuestChice(Chice2, Chice2_Quest, l, slot);
  else if (l.size() == 4)
    QuestChice(Chice4, Chice4_Quest, l, slot);
  else if (l.size() >= 6)
    QuestChice(Chice6, FitPanel6(l.size()), l, slot);
  // Keeps a later direct QuestChice call from being recorded under this panel's name.
  panelId_.clear();
}

bool DateManager::Is(int slot, std::string_view scene, std::string_view key, int option) const {
  if (slot < 0 || slot >= kStyleSlots || option == date::kNoChoice) return false;
  const date::Choice& c = chosen[static_cast<std::size_t>(slot)];
  // Compares with "scene/key" without building that string, as scripts ask this every frame. For
  // "FoodScene" and "kinds" the stored name must be 9 + 1 + 5 = 15 characters long, with the slash
  // at index 9.
  return c.option == option && c.panel.size() == scene.size() + 1 + key.size() &&
         c.panel.compare(0, scene.size(), scene) == 0 && c.panel[scene.size()] == '/' &&
         c.panel.compare(scene.size() + 1, key.size(), key) == 0;
}

// Records an answer without a panel, in the form QuestChice uses, so Is and the filling of lines
// treat both alike.
void DateManager::Remember(int slot, const std::string& text, std::string_view scene, std::string_view key,
                           int8_t option) {
  if (slot < 0 || slot >= static_cast<int>(style.size())) return;
  style[static_cast<std::size_t>(slot)] = text;
  chosen[static_cast<std::size_t>(slot)] = {std::string(scene) + "/" + std::string(key), option};
}

std::string DateManager::Key(std::string_view a, int n) { return std::string(a) + std::to_string(n); }

void DateManager::Music(const AudioClip& clip, float volume) {
  if (!audioSource) return;
  audioSource->clip = clip;
  audioSource->SetVolume(volume);
  audioSource->loop = true;
  audioSource->Play();
}

void DateManager::Advert(bool log_first) {
  // Counted even when advertisements are kept quiet.
  ++adverts_;
  if (quietAds) return;
  if (log_first) Debug::Log("전면광고");
  if (AdMobManager::instance) AdMobManager::instance->ShowInterstitialAd();
}

void DateManager::Draw() { ranChoice = Roll(0, 3); }

int DateManager::Roll(int min, int max) {
  // An empty range gives `min` without using up a draw.
  if (max <= min) return min;
  // A value set in the engine goes first and leaves the date's own generator where it was.
  if (auto rigged = engine().TakeRigged(min, max)) return *rigged;
  return rng.Range(min, max);
}

DateManager::Grade DateManager::Evaluate() const {
  // Tested first, so `Fail` outweighs `Normal` when both are set.
  if (Fail) return Grade::Pity;
  if (Normal) return Grade::Ordinary;
  if (ranChoice == 4) return Grade::Great;
  return Grade::Good;
}

// ------------------------------------------------------------------ beats of the scripts

void DateManager::Say(std::string_view scene, std::string_view key) {
  // One key names both texts: "11.0" is the narration and "11.0.talk" the speech. If one of them
  // does not exist, its box keeps the old text.
  Talk(scene, std::string(key) + ".talk");
  Narr(scene, key);
}

void DateManager::Ask(std::string_view scene, std::string_view key, int slot) {
  Narr(scene, key);
  // Step "10" opens the panel "10.labels", the name under which Answers looks for the reply.
  Panel(scene, std::string(key) + ".labels", slot);
}

void DateManager::ClearTexts() {
  TalkText->text.clear();
  MainText->text.clear();
}

void DateManager::CloseTalk() {
  TalkText->text.clear();
  ShowTalk(false);
}

void DateManager::OpenTalk(std::string_view scene, std::string_view key) {
  ShowTalk(true);
  Say(scene, key);
}

void DateManager::PopIn(int wait) {
  StartCoroutine(PhotoImageShow(0));
  // The sequence adds one at its end, so the script goes on at `wait + 1`; no script step should
  // act on `wait` itself.
  Next = wait;
}

void DateManager::ShowAndPopIn(int wait) {
  ShowPhoto(true);
  PopIn(wait);
}

void DateManager::ShowPopInAndDraw(int wait) {
  ShowAndPopIn(wait);
  Draw();
}

void DateManager::SlideOut(std::string_view scene, std::string_view key, int wait) {
  CloseTalk();
  StartCoroutine(PhotoImageShow2(0));
  Narr(scene, key);
  // Here the sequence does not advance the step: it brings back the next button, and the press
  // leads to `wait + 1`.
  Next = wait;
}

// Called every frame until it returns true. Only then is the scene's flag cleared and `Next` reset
// for the following scene, whose flag the caller sets.
bool DateManager::Leave(bool& scene) {
  FadeOut();
  if (SceneEnd) {
    scene = false;
    Next = 0;
  }
  return SceneEnd;
}

bool DateManager::EndScene(bool& scene, std::initializer_list<GameObject*> hide) {
  // Repeated on each frame of the fade, which does no harm.
  for (GameObject* part : hide) part->SetActive(false);
  ClearTexts();
  return Leave(scene);
}

// Reacts to the answer given at step 10 and held in slot 5: steps 11 and 12 each have a line for
// option 0 and for option 1. Reaching step 12 with the option `ordinary` sets `Normal`, which
// Evaluate reads.
void DateManager::Answers(std::string_view scene, int ordinary) {
  for (int answer : {0, 1}) {
    if (!Is(5, scene, "10.labels", answer)) continue;
    const std::string a = std::to_string(answer);
    if (Next == 11) Say(scene, "11." + a);
    if (Next == 12) {
      Say(scene, "12." + a);
      if (answer == ordinary) Normal = true;
    }
  }
}

// Takes three steps: `step` starts the slide-out, `step + 1` waits for the next button, and `step
// + 2` fades. Returns true on the frame the fade ends, when the caller can set the next scene's
// flag.
bool DateManager::LeaveMeeting(std::string_view scene, int step, bool& flag) {
  if (Next == step) {
    Narr(scene, std::to_string(step));
    ShowTalk(false);
    StartCoroutine(PhotoImageShow2(0));
    Next = step + 1;
  }
  return Next == step + 2 && EndScene(flag, {});
}

// With `step` 5: the question stands at 5, a pick leads to 6 within the same frame, 7 slides the
// picture out and waits at 8, and a press leads to 9, which fades and hands over to `foodScene`.
void DateManager::Restaurant(std::string_view scene, int step, bool& flag) {
  if (Next == step) {
    Say(scene, std::to_string(step));
    // Since the answer is stored under this name, the later scene can test it with Is and slot 29,
    // whichever restaurant asked.
    Panel(scene, std::to_string(step) + ".labels", 29, "FoodScene/kinds");  // the same kinds, in its order
  }
  if (Next == step + 1) Say(scene, std::to_string(step + 1));
  if (Next == step + 2) SlideOut(scene, std::to_string(step + 2), step + 3);
  if (Next == step + 4 && EndScene(flag, {MainPhoto, TalkBox})) foodScene = true;
}

}  // namespace lumi
