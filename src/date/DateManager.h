// The date screen "데이트하기": one controller holds the screen's parts, the whole state of a date
// and every scene script. Each frame it runs the script of the scene flag that is set; a script
// acts on the step counter `Next`, which the next-step button, the choice panels and the timed
// picture sequences move on. The wording of every line lives in content/text/date/.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/audio.h"
#include "app/component.h"
#include "app/core.h"
#include "app/session.h"
#include "app/video.h"
#include "date/DateState.h"
#include "date/beat_store.h"
#include "date/wording.h"

namespace lumi {

class DateManager : public Component, private date::DateState {
  LUMI_COMPONENT(DateManager)
 public:
  // ---- screen parts (scene data)
  Label* BackgroundName = nullptr;
  Image* NowBackground = nullptr;
  GameObject* MainPhoto = nullptr;
  Image* PhotoImage = nullptr;
  Image* Fade = nullptr;
  GameObject* TalkBox = nullptr;
  Label* TalkText = nullptr;
  GameObject* Chice2 = nullptr;
  GameObject* Chice4 = nullptr;
  GameObject* Chice6 = nullptr;
  Label* MainText = nullptr;
  std::vector<Label*> Chice2_Quest;
  std::vector<Label*> Chice4_Quest;
  std::vector<Label*> Chice6_Quest;
  std::vector<Sprite> BackgroundImage;  // 32 backgrounds
  std::vector<Sprite> ChiceImage;       // 49 event pictures
  GameObject* NextButton = nullptr;
  GameObject* Result = nullptr;
  Image* KissImage = nullptr;
  Label* ResultText = nullptr;
  GameObject* ResultDoJang = nullptr;
  GameObject* EndButton = nullptr;
  AudioClip BGMEnd, BGMEvent, BGMEvent2, BGMEvent3;
  GameObject* TwoName = nullptr;
  GameObject* EventView = nullptr;
  GameObject* GameView = nullptr;
  VideoPlayer* View = nullptr;
  RectTransform* RectT = nullptr;
  RectTransform* RectPhone = nullptr;
  GameObject* RectPhoneOn = nullptr;
  RectTransform* RectPhotoImage = nullptr;

  // The hand-over of the next date: written before the screen loads, it outlives the screen (it
  // is the engine's session); the screen takes it into its state at start-up.
  static Session::Date& HandOver();

  // The preference keys of the date under way, written at every beat in one transaction
  // (date/beat_store.h): its state (stored text of date::DateState), the lines of its history as
  // a whole list, and the lines added after that list. A finished date removes them.
  static constexpr const char* kResumeKey = date::BeatStore::kStateKey;
  static constexpr const char* kResumeHistoryKey = date::BeatStore::kLinesKey;
  static constexpr const char* kResumeAddedLinesKey = date::BeatStore::kAddedLinesKey;

  // The date as one value: taken at a beat, given back to a fresh screen (after its start-up) to
  // go on from there.
  date::DateState State() const;
  void Restore(const date::DateState& state);
  // The stored text of State(), as a beat writes it.
  std::string BeatText() const;
  // An entry of the store written with the next beat, in its transaction (date/beat_store.h).
  void WriteWithNextBeat(const char* key, std::string value) { beatStore_.WriteWithNextBeat(key, std::move(value)); }

  // ---- what the date's controls (date/DateControls.h) look at
  // Beats reached on this screen so far: one more each time the date comes to a beat (a restored
  // beat counts anew).
  uint64_t Beats() const { return beats_; }
  // Whether the date waits at a beat now (for a press, a choice or the result control).
  bool AtBeat() const;
  // The wording keys ("scene/key") of the narration and the partner line written last.
  const std::string& NarrationKey() const { return narrationKey_; }
  const std::string& TalkKey() const { return talkKey_; }
  // Advertisements asked for so far; with `quietAds` set they are counted but not shown (a beat
  // played again after going back).
  int Adverts() const { return adverts_; }
  bool quietAds = false;

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;

  // ---- controls
  void ButtonNameCheak();
  void NextCountButton();
  void ChiceButton();
  void AgainButton();
  void AgainDateButton();
  void MainButton();
  void MainSceneButton();
  void AppPage();

 private:
  friend struct DateManagerTestAccess;

  struct SceneRow {
    bool date::DateState::*flag;
    void (DateManager::*script)();     // the partner is a man
    void (DateManager::*scriptMan)();  // the partner is a woman
  };
  static const SceneRow kScenes[];
  // A place of the room's panel (date/scenes.h; date/places.h has the rest of its row): its
  // option, its first scene, its music or none.
  struct PlaceRow {
    int option;
    bool date::DateState::*flag;
    AudioClip DateManager::*music;
  };
  static const PlaceRow kPlaces[];
  // The option of the room's place panel the date goes to (the seaside named for the wish
  // counts as the wish), or -1.
  int PlaceChosen() const;
  static float& addX_2() { return HandOver().addX_2; }

  // ---- the state of one date (date::DateState, a fresh one each time the screen loads) and the
  // screen's own audio source
  AudioSource* audioSource = nullptr;

  const date::Wording* wording_ = nullptr;
  mutable date::RecentLookUps lookUps_;
  bool ready_ = false;  // every screen part is present

  // ---- engine steps used by the scripts
  void FadeIn();
  void FadeOut();
  void TextAni();
  void QuestChice2(const std::string& text1, const std::string& text2, int num);
  void QuestChice4(const std::string& text1, const std::string& text2, const std::string& text3,
                   const std::string& text4, int num);
  void QuestChice6(const std::string& text1, const std::string& text2, const std::string& text3,
                   const std::string& text4, const std::string& text5, const std::string& text6, int num);
  void QuestChice(GameObject* panel, const std::vector<Label*>& captions, const std::vector<std::string>& labels,
                  int num);
  std::string panelId_;  // the panel a choice panel's press is remembered for ("" for a bare QuestChice)
  // The six-button panel fitted to `n` labels (6 to DateScreen::kMostButtons): for six, the
  // scene's own buttons where the scene puts them; for more, buttons made as the sixth is, the
  // grid grown by rows upwards from the scene's bottom row (a lone last button in the middle of
  // its row). Its captions, in the order of the labels.
  const std::vector<Label*>& FitPanel6(std::size_t n);
  std::vector<Label*> captions6_;  // Chice6_Quest, then the buttons made
  std::vector<Vec3> sixAt_;        // where the scene puts its six buttons
  // The three panels and their captions, as shown now.
  std::array<std::pair<GameObject*, const std::vector<Label*>*>, 3> Panels() const {
    return {{{Chice2, &Chice2_Quest}, {Chice4, &Chice4_Quest}, {Chice6, &captions6_}}};
  }
  // Timed sequences under way other than the phone's ring (which runs over the beats of a call).
  int running_ = 0;
  struct Running {
    explicit Running(int& n) : n_(n) { ++n_; }
    ~Running() { --n_; }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    int& n_;
  };
  date::DateScreen Screen() const;  // what the screen shows now
  std::string beat_;                // the beat last stored
  date::BeatStore beatStore_;
  uint64_t beats_ = 0;
  std::string narrationKey_, talkKey_;
  int adverts_ = 0;
  bool ended_ = false;  // the end buttons are shown: nothing is left to resume
  // At a beat (the date waits for a press or a choice, no timed sequence under way) the state is
  // stored, once a beat.
  void StoreBeat();
  Sequence PhoneShow(float time);
  Sequence PhotoImageShow(float time);
  Sequence PhotoImageShow2(float time);
  Sequence PhotoImageShow3(float time);

  // ---- small steps shared by the scripts
  std::optional<std::string> Line(std::string_view scene, std::string_view key) const;
  // Writes the line (scene, key) into `out`; false, leaving `out` as it was, when there is none.
  bool LineInto(std::string& out, std::string_view scene, std::string_view key) const;
  std::string Word(std::string_view scene, std::string_view key) const;  // "" when missing
  std::vector<std::string> Labels(std::string_view scene, std::string_view key) const;
  void Narr(std::string_view scene, std::string_view key);
  void Talk(std::string_view scene, std::string_view key);
  void ShowTalk(bool on);
  void Place(const std::string& label, int background);
  void EventPicture(int index);
  // The place and event picture last marked as seen in the album: the scripts set them again on
  // every frame of a step, and the album is asked once for each new one.
  int markedPlace_ = -1, markedPhoto_ = -1;
  void PartnerPicture();
  void ShowPhoto(bool on);
  // The panel of the labels (scene, key); the choice is remembered as an option of the panel `as`
  // when given (a panel that offers the same options in the same order).
  void Panel(std::string_view scene, std::string_view key, int slot, std::string_view as = {});
  void Music(const AudioClip& clip, float volume);
  void Advert(bool log_first);
  void Draw();                 // ranChoice = 0, 1 or 2
  int Roll(int min, int max);  // a draw of the date's generator, [min, max) (a rigged value first)
  // Whether the choice in style[slot] is option `option` of the panel (scene, key) (or the
  // script's own entry of that mark).
  bool Is(int slot, std::string_view scene, std::string_view key, int option) const;
  // A slot written by the script itself: its text, and the option of the panel (scene, key) it is
  // (or a mark of its own for an entry no panel offers).
  void Remember(int slot, const std::string& text, std::string_view scene, std::string_view key, int8_t option);
  static std::string Key(std::string_view a, int n);

  // ---- beats of the scripts (each acts in the frame it is called in, in the order written; the
  // pictures stay with the scripts, which name them)
  void Say(std::string_view scene, std::string_view key);            // Talk "<key>.talk", Narr key
  void Ask(std::string_view scene, std::string_view key, int slot);  // Narr key, panel "<key>.labels"
  void ClearTexts();                                                 // narration and bubble emptied
  void CloseTalk();                                                  // the bubble emptied and hidden
  void OpenTalk(std::string_view scene, std::string_view key);       // the bubble shown, then Say
  void PopIn(int wait);             // the photo pops in; the pop-in moves the step on from `wait`
  void ShowAndPopIn(int wait);      // the photo is shown, then pops in
  void ShowPopInAndDraw(int wait);  // ShowAndPopIn, then ranChoice is drawn for what follows
  // The bubble closes and the photo slides out under the narration `key`; the step waits at `wait`.
  void SlideOut(std::string_view scene, std::string_view key, int wait);
  // The screen fades to black; in the frame it is black the scene's flag goes down and the step
  // goes back to 0. True in that frame: the caller raises the next scene.
  bool Leave(bool& scene);
  // The last step of most scenes: the parts given are hidden, the texts emptied, then Leave.
  bool EndScene(bool& scene, std::initializer_list<GameObject*> hide);
  // Steps 11 and 12 of a meeting whose panel (style[5]) has two answers with two exchanges each;
  // the answer `ordinary` makes the date an ordinary one.
  void Answers(std::string_view scene, int ordinary);
  // The end of a meeting: at `step` the photo slides out (the bubble hides, its line kept), two
  // steps later EndScene. True in the frame of the hand-over.
  bool LeaveMeeting(std::string_view scene, int step, bool& flag);
  // The end of a venue from the panel `step` on: where to eat (style[29]), a last exchange, the
  // slide-out and EndScene, which hands over to the meal.
  void Restaurant(std::string_view scene, int step, bool& flag);
  // The parks of rides (scripts_park.cpp): two different rides out of four (style[6], "4.labels");
  // the park's own ride (steps 7 to 10) is its script's.
  enum class RidePark { Amusement, Water };
  int Ride(std::string_view scene) const;  // the ride chosen, or -1
  void ChooseRide(RidePark park);          // steps 0 to 6: the panel of rides, a refusal, the ride
  void AfterRide(RidePark park);           // steps 11 to 22: the second ride, the show, the restaurant

  // ---- scene scripts: one a row of date/scenes.h (two where the partner's sex has its own), and
  // the steps some of them share
#define LUMI_DATE_DECLARE_SCRIPTS(flag, script, ...) \
  void script();                                     \
  __VA_OPT__(void __VA_ARGS__();)
  LUMI_DATE_SCENES(LUMI_DATE_DECLARE_SCRIPTS)
#undef LUMI_DATE_DECLARE_SCRIPTS
  void MyRoom();  // the room of either script
  void StartHello();
  void MovieLobby();
  void MovieScreening();
  void Dessert();
  void GoHome();

  enum class Grade { Pity, Ordinary, Great, Good };
  Grade Evaluate() const;
};

}  // namespace lumi
