// The date screen in the test process: the real scene "데이트하기" driven through the headless
// protocol, with a look at the controller's private state and a walker that plays a whole date.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/ad_sdk.h"
#include "audio/SoundManager.h"
#include "date/DateManager.h"
#include "engine_fixture.h"

namespace lumi {

struct DateManagerTestAccess {
  static int32_t& Next(DateManager& d) { return d.Next; }
  static std::vector<std::string>& style(DateManager& d) { return d.style; }
  // A choice as its panel leaves it: the label in style[slot], and which option of the panel
  // "scene/key" it is.
  static void Choose(DateManager& d, int slot, const std::string& panel, const std::string& label) {
    const std::size_t slash = panel.find('/');
    const std::vector<std::string> labels = d.Labels(panel.substr(0, slash), panel.substr(slash + 1));
    int8_t option = date::kNoChoice;
    for (std::size_t i = 0; i < labels.size(); ++i)
      if (labels[i] == label) option = static_cast<int8_t>(i);
    d.style.at(slot) = label;
    d.chosen.at(slot) = {panel, option};
  }
  static std::vector<std::string> Labels(DateManager& d, const std::string& scene, const std::string& key) {
    return d.Labels(scene, key);
  }
  // A slot written by a script: the option `option` of the panel "scene/key" (or the script's mark).
  static void Mark(DateManager& d, int slot, const std::string& panel, int8_t option) {
    d.chosen.at(slot) = {panel, option};
  }
  // The six-button panel with these labels (six or more) as the panel "scene/key", as a script
  // opens it on every frame of its step: a press taken in the frame before is taken now.
  static void Offer(DateManager& d, const std::vector<std::string>& labels, int slot, const std::string& panel) {
    d.panelId_ = panel;
    d.QuestChice(d.Chice6, d.FitPanel6(labels.size()), labels, slot);
    d.panelId_.clear();
  }
  static const date::Choice& Chosen(DateManager& d, int slot) { return d.chosen.at(slot); }
  static const AudioClip& Music(DateManager& d) { return d.audioSource->clip; }
  static bool& Fail(DateManager& d) { return d.Fail; }
  static bool& Normal(DateManager& d) { return d.Normal; }
  static bool& EventOn(DateManager& d) { return d.EventOn; }
  static int32_t& ranChoice(DateManager& d) { return d.ranChoice; }
  static bool SceneEnd(DateManager& d) { return d.SceneEnd; }
  static bool FadeOnOff(DateManager& d) { return d.FadeOnOff; }
  static float alpha(DateManager& d) { return d.alpha; }
  static float& count(DateManager& d) { return d.count; }
  static bool& resultScene(DateManager& d) { return d.resultScene; }
  static bool& resultScene2(DateManager& d) { return d.resultScene2; }
  static const std::optional<std::string>& ButtonName(DateManager& d) { return d.ButtonName; }
  static void StartPopIn(DateManager& d) { d.StartCoroutine(d.PhotoImageShow(0)); }
  static void StartSlideOut(DateManager& d) { d.StartCoroutine(d.PhotoImageShow2(0)); }
  static void StartZoom(DateManager& d) { d.StartCoroutine(d.PhotoImageShow3(0)); }
  // The rides of the amusement park and the water park, and the baseball game's result.
  static int32_t& playCount(DateManager& d) { return d.playCount; }
  static int32_t& playCount2(DateManager& d) { return d.playCount2; }
  static std::vector<bool>& playOn(DateManager& d) { return d.playOn; }
  static std::vector<bool>& playOn2(DateManager& d) { return d.playOn2; }
  static int32_t& win(DateManager& d) { return d.win; }

  // The scene flags in the order of the dispatch.
  static std::vector<std::pair<const char*, bool*>> Flags(DateManager& d) {
    date::DateState& s = d;
    std::vector<std::pair<const char*, bool*>> out;
    for (const date::SceneFlag& f : date::kSceneFlags) out.emplace_back(f.name, &(s.*f.flag));
    return out;
  }
  // The flags that are set, joined with '+' ("" when none).
  static std::string Scene(DateManager& d) {
    std::string s;
    for (auto& [name, flag] : Flags(d))
      if (*flag) s += (s.empty() ? "" : "+") + std::string(name);
    return s;
  }
  static void SetScene(DateManager& d, const std::string& name) {
    for (auto& [n, flag] : Flags(d)) *flag = name == n;
  }
};

namespace testing {

using Access = DateManagerTestAccess;

// The places of the room's panel (date/scenes.h).
#define LUMI_TEST_PLACE(...) +1
inline constexpr unsigned kPlaces = 0 LUMI_DATE_PLACES(LUMI_TEST_PLACE);
#undef LUMI_TEST_PLACE

// Labels joined with '|'.
inline std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (auto& x : v) s += (s.empty() ? "" : "|") + x;
  return s;
}

// What a row of a whole-date table looks at.
enum What { kNarr, kTalk, kPlace, kBackground, kNarrEnd, kLabels };
// One thing the player must have seen at (scene, step).
struct Expect {
  const char* scene;
  int step;
  What what;
  std::string text;  // the panel's labels joined with '|'; for kNarrEnd the end of the narration
};

// What the player saw at one input point of a walk.
struct Seen {
  std::string scene;
  int next;
  std::string narr, talk;
  bool talkShown;
  std::vector<std::string> labels;
  std::string place, background;

  std::string Of(What what) const {
    switch (what) {
      case kTalk:
        return talk;
      case kPlace:
        return place;
      case kBackground:
        return background;
      case kLabels:
        return Join(labels);
      case kNarr:
      case kNarrEnd:
        break;
    }
    return narr;
  }
};

// Plays a whole date: at every input point it rigs the draws planned for that point, then picks
// the first label of `choices` that the open panel offers (else its first button), presses the
// result control or the next-step button, until the end buttons show.
struct Walk {
  std::vector<std::string> choices;                              // taken in this order, one per panel
  std::vector<int> startRig;                                     // the draws of the first frame
  std::map<std::pair<std::string, int>, std::vector<int>> rigs;  // (scene, step) → draws
  std::vector<Seen> seen;
  std::size_t chosen = 0;  // choices taken so far (a walk can be played on in parts)

  // What was seen the last time the walk stopped at (scene, step), or null.
  const Seen* At(const std::string& scene, int step) const {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
      if (it->scene == scene && it->next == step) return &*it;
    return nullptr;
  }
};

// Checks every row against what the walk showed the last time it stopped at the row's step.
inline void ExpectLastSeen(const Walk& w, const std::vector<Expect>& rows) {
  for (const Expect& e : rows) {
    const Seen* s = w.At(e.scene, e.step);
    if (!s) {
      ADD_FAILURE() << "the walk never stopped at " << e.scene << " " << e.step;
      continue;
    }
    const std::string got = s->Of(e.what);
    if (e.what == kNarrEnd)
      EXPECT_TRUE(got.size() >= e.text.size() && got.compare(got.size() - e.text.size(), e.text.size(), e.text) == 0)
          << e.scene << " " << e.step << ": " << got;
    else
      EXPECT_EQ(got, e.text) << e.scene << " " << e.step;
  }
}

// The partner handed over to a date (each test has an engine, and so a session, of its own).
struct Partner {
  std::string me = "지수", you = "서준", picture = "남_귀여움/서준";
  int type = 1;
  bool male = true;
};

inline Partner Who(const char* me, const char* you, const char* picture, int type, bool male) {
  Partner p;
  p.me = me, p.you = you, p.picture = picture, p.type = type, p.male = male;
  return p;
}

class DateTest : public SceneTest {
 protected:
  // Hands the partner over as the result screen does and opens the date (its first frame not yet run).
  void Open(const Partner& p = {}) {
    DateManager::HandOver().myName = p.me;
    DateManager::HandOver().yourName = p.you;
    DateManager::HandOver().yourType = p.type;
    DateManager::HandOver().Male = p.male;
    DateManager::HandOver().Picture = engine.resources().LoadSprite(p.picture);
    OpenScene();
  }
  void OpenScene() {
    LoadNow("데이트하기");
    dm = engine.FindComponent<DateManager>();
    ASSERT_NE(dm, nullptr);
  }
  // The portraits are generated per person; takes the type's first when the named one is missing.
  Partner Fit(Partner p) {
    if (!engine.resources().HasSprite(p.picture))
      p.picture = engine.resources().SpriteKeysIn(p.picture.substr(0, p.picture.find('/'))).front();
    return p;
  }
  // Opens the date and jumps to `scene` at `step` once the first fade-in is done.
  void Enter(const std::string& scene, int step, const Partner& p = {}) {
    Open(p);
    Settle();
    Access::SetScene(*dm, scene);
    Access::Next(*dm) = step;
    engine.Tick();
  }
  // The main menu first, long enough for the full-screen ad to be loaded, as in a real game.
  void PreloadAds() {
    LoadNow("메인화면");
    Frames(60);
  }

  // Taps through the protocol, as the player's press arrives (not SceneTest's direct click).
  void Tap(const std::string& target) { ASSERT_EQ(Run("tap " + target), nlohmann::json({{"ok", true}})) << target; }
  // Fixes the next random draws through the protocol's `rig`.
  void Rig(const std::vector<int>& values) {
    std::string line = "rig";
    for (int v : values) line += " " + std::to_string(v);
    ASSERT_EQ(Run(line), nlohmann::json({{"ok", true}}));
  }

  bool Shown(const std::string& path) { return At(path)->activeInHierarchy(); }
  std::string Narr() { return dm->MainText->text; }
  std::string Talk() { return dm->TalkText->text; }
  int Next() { return Access::Next(*dm); }
  std::string Scene() { return Access::Scene(*dm); }
  const std::string& Style(int i) { return Access::style(*dm).at(i); }
  // The key of the picture in the photo frame ("" when none).
  std::string Picture() { return dm->PhotoImage->sprite ? dm->PhotoImage->sprite->key : ""; }
  GameObject* OpenPanel() {
    for (GameObject* p : {dm->Chice2, dm->Chice4, dm->Chice6})
      if (p->activeInHierarchy()) return p;
    return nullptr;
  }
  std::vector<std::string> PanelLabels() {
    std::vector<std::string> out;
    if (GameObject* p = OpenPanel())
      for (auto& b : p->children()) out.push_back(b->Child("Text")->label->text);
    return out;
  }
  // Presses the open panel's button captioned `label`.
  void Pick(const std::string& label) {
    GameObject* p = OpenPanel();
    ASSERT_NE(p, nullptr) << "no panel open at " << Scene() << " " << Next();
    for (auto& b : p->children())
      if (b->Child("Text")->label->text == label) return Tap(b->Path());
    FAIL() << "no button " << label << " at " << Scene() << " " << Next();
  }
  void Press() {
    ASSERT_TRUE(Shown("Canvas/NextButton")) << Scene() << " " << Next();
    Tap("Canvas/NextButton");
  }
  // Runs frames until the player can do something: a panel, the next-step button, the result
  // control or the end buttons. At least one frame runs, as before any press lands (a press goes
  // down a frame before it acts), so what a step shows one frame late is shown. A full-screen ad
  // is closed and counted.
  void Settle(int limit = 240) {
    auto actionable = [&] {
      return OpenPanel() || dm->NextButton->activeInHierarchy() || dm->Result->activeInHierarchy() ||
             dm->EndButton->activeInHierarchy();
    };
    for (int i = 0; i < limit; ++i) {
      if (engine.ads().InterstitialShowing()) {
        ++adsClosed;
        engine.ads().CloseInterstitial();
      }
      const bool was = actionable();
      engine.Tick();
      if (was && actionable()) return;
    }
    FAIL() << "nothing to press at " << Scene() << " " << Next();
  }
  // What the player sees now.
  Seen Look() {
    return {Scene(),
            Next(),
            Narr(),
            Talk(),
            dm->TalkBox->activeInHierarchy(),
            PanelLabels(),
            dm->BackgroundName->text,
            dm->NowBackground->sprite ? dm->NowBackground->sprite->key : ""};
  }
  static int CountOf(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
  }

  // Plays on from here until the end buttons show (or `stop` holds at an input point).
  void Play(Walk& w, const std::function<bool()>& stop = nullptr);

  DateManager* dm = nullptr;
  int adsClosed = 0;
};

inline void DateTest::Play(Walk& w, const std::function<bool()>& stop) {
  if (!w.startRig.empty()) {
    Rig(w.startRig);
    w.startRig.clear();
  }
  for (int i = 0; i < 400; ++i) {
    Settle();
    if (::testing::Test::HasFatalFailure()) return;
    w.seen.push_back(Look());
    if (dm->EndButton->activeInHierarchy() || (stop && stop())) return;
    if (auto it = w.rigs.find({Scene(), Next()}); it != w.rigs.end()) {
      Rig(it->second);
      w.rigs.erase(it);
    }
    if (OpenPanel()) {
      ASSERT_LT(w.chosen, w.choices.size()) << "no choice left for " << Scene() << " " << Next();
      Pick(w.choices[w.chosen++]);
    } else if (dm->Result->activeInHierarchy()) {
      Tap("Canvas/GameView/Result");
    } else {
      Press();
    }
    if (::testing::Test::HasFatalFailure()) return;
  }
  FAIL() << "the date did not end";
}

}  // namespace testing
}  // namespace lumi
