/*
 * Exercises the engine through small scenes written as JSON text: load one, step whole frames,
 * then look at what happened. Two components registered here, Probe and Stepper, append strings to
 * one shared list as the engine calls them, and most tests compare that list exactly or search it
 * for counts and positions. Loading, showing and destroying objects also write to it, so a test
 * clears it just before the stretch it wants to measure. Frames last a fixed 1/60 s, which turns
 * waits in seconds into exact frame counts. The later tests leave the list aside and check canvas
 * geometry, reference lookup, observers and platform notices directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/canvas.h"
#include "app/keyboard.h"
#include "app/scene.h"
#include "engine_fixture.h"

namespace lumi {
namespace {

// Global rather than a member of a component, so that OnDisable and OnDestroy entries can still be
// read once the component and its scene are gone. It also outlives each test, which is why the
// fixture clears it.
std::vector<std::string> g_events;

// Records every hook it sees, and does what a test asks of it in its per-frame call.
class Probe : public Component {
  LUMI_COMPONENT(Probe)
 public:
  // Prefix of each event this component logs. A scene that gives no id yields entries that begin
  // with a dot.
  std::string id;
  // Empty means no load. Otherwise the load is requested in each Update, not just the first.
  std::string loadOnUpdate;
  // Filled from an object path in the scene text and not owned here; it stays null when the scene
  // gives none.
  GameObject* other = nullptr;
  // The strings registered here are the keys a scene may use under "fields", and "Press" is the
  // part after the dot in a button's "Probe.Press" binding. Renaming one breaks the scenes below
  // and the error texts they expect.
  void Describe(Describer& d) override {
    d.Field("id", &id);
    d.Field("loadOnUpdate", &loadOnUpdate);
    d.Field("other", &other);
    // Reads the selection when the operation runs, so the entry names the clicked button and not
    // the Probe's owner: "p.Press:Go/문제버튼". A button with no tag leaves the slash at the end,
    // "p.Press:Go/".
    d.Op("Press",
         [this] { g_events.push_back(id + ".Press:" + engine().Selected().name + "/" + engine().Selected().tag); });
  }
  void Awake() override { g_events.push_back(id + ".Awake"); }
  void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
  void Start() override { g_events.push_back(id + ".Start"); }
  void Update() override {
    // The scene name in the entry lets a test tell whether an update ran before or after a scene
    // change.
    g_events.push_back(id + ".Update@" + SceneManager::ActiveSceneName());
    if (!loadOnUpdate.empty()) {
      SceneManager::LoadScene(loadOnUpdate);
      // Logged after the request returns, which shows both that the caller is not cut short and
      // that the active scene has not changed yet.
      g_events.push_back(id + ".afterLoadCall@" + SceneManager::ActiveSceneName());
    }
  }
  void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
};
// Registration is what lets scene text name the class; a name that was not registered fails the
// load with "unknown component class".
LUMI_REGISTER_COMPONENT(Probe)

// A timed sequence that logs its steps.
class Stepper : public Component {
  LUMI_COMPONENT(Stepper)
 public:
  float wait = 0;
  void Describe(Describer& d) override { d.Field("wait", &wait); }
  // Starting the sequence through the component ties it to its owner, so hiding or destroying the
  // owner ends it.
  void Begin() { StartCoroutine(Run()); }
  // A coroutine: each co_await hands control back to the engine, and the frame number in each
  // entry shows on which frame it was resumed.
  Sequence Run() {
    g_events.push_back("seq.begin@" + std::to_string(engine().frameCount()));
    co_await Seconds(wait);
    g_events.push_back("seq.afterWait@" + std::to_string(engine().frameCount()));
    // Costs exactly one more frame, so "seq.end" comes one frame after "seq.afterWait" whatever
    // the wait was.
    co_await NextFrame();
    g_events.push_back("seq.end@" + std::to_string(engine().frameCount()));
  }
};
LUMI_REGISTER_COMPONENT(Stepper)

class EngineCore : public testing::EngineTest {
 protected:
  // The list is cleared after the base set-up, so neither an earlier test nor the engine's own
  // start leaves entries behind.
  void SetUp() override {
    EngineTest::SetUp();
    g_events.clear();
  }
  // Matches whole entries, not prefixes, so an Update has to be asked for with its scene name, as
  // in "a.Update@테스트장면".
  int Count(const std::string& e) const { return static_cast<int>(std::count(g_events.begin(), g_events.end(), e)); }
  // Gives -1 for a missing entry, which compares as earlier than any real one. An order check
  // therefore needs a separate check that the first entry exists.
  int IndexOf(const std::string& e) const {
    auto it = std::find(g_events.begin(), g_events.end(), e);
    return it == g_events.end() ? -1 : static_cast<int>(it - g_events.begin());
  }
};

TEST_F(EngineCore, SceneLoadTakesEffectAtTheEndOfTheFrame) {
  Load(
      R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"id": "a", "loadOnUpdate": "second"}}]},
                       {"name": "B", "components": [{"class": "Probe", "fields": {"id": "b"}}]}]})",
      "first");
  // The second scene, built from text when asked for by name, is provided through a real file
  // below; here the load of an unknown name fails and leaves the scene running.
  g_events.clear();
  // A's Update asks for the load, B's Update follows in the same frame, and only then is the load
  // tried, and fails.
  Frames(1);
  // The calling operation finished first, and the rest of the frame still ran in the old scene.
  EXPECT_GE(IndexOf("a.afterLoadCall@first"), 0);
  EXPECT_GE(IndexOf("b.Update@first"), 0);
  EXPECT_EQ(engine.SceneName(), "first");  // "second" has no scene file
  EXPECT_FALSE(engine.LastLoadError().empty());
}

TEST_F(EngineCore, LoadReplacesTheSceneAfterTheFrameAndRunsHooksInOrder) {
  Load(
      R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"id": "old", "loadOnUpdate": "메인화면"}}]}]})",
      "first");
  // One frame is enough: the update makes the request and the packaged scene replaces this one
  // before the call returns.
  Frames(1);
  EXPECT_EQ(engine.SceneName(), "메인화면");
  EXPECT_GE(IndexOf("old.afterLoadCall@first"), 0);
  // The old component is torn down only after its own Update has finished, so code following a
  // LoadScene call can still use its members.
  EXPECT_LT(IndexOf("old.afterLoadCall@first"), IndexOf("old.OnDisable"));
  EXPECT_LT(IndexOf("old.OnDisable"), IndexOf("old.OnDestroy"));
  EXPECT_EQ(engine.FindPath("A"), nullptr);
}

TEST_F(EngineCore, CreationHooksOfAllThenEnableHooksThenStartBeforeFirstUpdate) {
  Load(R"({"objects": [
    {"name": "A", "components": [{"class": "Probe", "fields": {"id": "a"}}, {"class": "Probe", "fields": {"id": "a2"}}]},
    {"name": "B", "components": [{"class": "Probe", "fields": {"id": "b"}}]},
    {"name": "Hidden", "active": false, "components": [{"class": "Probe", "fields": {"id": "h"}}]}]})");
  // A carries two components to show that the passes go over the whole scene: each Awake is done
  // before the first OnEnable, even on the same object. Hidden logs nothing, since it loads
  // inactive.
  std::vector<std::string> expected = {"a.Awake", "a2.Awake", "b.Awake", "a.OnEnable", "a2.OnEnable", "b.OnEnable"};
  EXPECT_EQ(g_events, expected);
  g_events.clear();
  Frames(2);
  // Start runs for all three before any Update, and in the first frame only; the second frame adds
  // just the three updates.
  expected = {"a.Start",
              "a2.Start",
              "b.Start",
              "a.Update@테스트장면",
              "a2.Update@테스트장면",
              "b.Update@테스트장면",
              "a.Update@테스트장면",
              "a2.Update@테스트장면",
              "b.Update@테스트장면"};
  EXPECT_EQ(g_events, expected);

  // A hidden object's component is created when first shown; enabled every time it is shown.
  g_events.clear();
  GameObject* hidden = engine.FindPath("Hidden");
  hidden->SetActive(true);
  hidden->SetActive(false);
  hidden->SetActive(true);
  // These hooks run inside SetActive itself, with no frame in between, and showing the object a
  // second time repeats OnEnable but not Awake. Start is absent because it waits for the next
  // frame.
  expected = {"h.Awake", "h.OnEnable", "h.OnDisable", "h.OnEnable"};
  EXPECT_EQ(g_events, expected);
  g_events.clear();
  Frames(1);
  EXPECT_EQ(Count("h.Start"), 1);
  EXPECT_LT(IndexOf("h.Start"), IndexOf("h.Update@테스트장면"));
}

TEST_F(EngineCore, ComponentEnabledFlagIsSeparateFromTheObject) {
  Load(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "enabled": false, "fields": {"id": "a"}}]}]})");
  Frames(1);
  // A disabled component on an active object is still created, so Awake has run; OnEnable, Start
  // and Update wait until the flag is set.
  EXPECT_EQ(Count("a.Awake"), 1);
  EXPECT_EQ(Count("a.OnEnable"), 0);
  EXPECT_EQ(Count("a.Update@테스트장면"), 0);
  engine.FindPath("A")->GetComponent<Probe>()->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(Count("a.OnEnable"), 1);
  EXPECT_EQ(Count("a.Start"), 1);
  EXPECT_EQ(Count("a.Update@테스트장면"), 1);
}

// Each frame runs the components the tree holds as it starts, whatever changed between frames.
TEST_F(EngineCore, EachFrameRunsTheComponentsOfTheTreeAsItIsThen) {
  // The id is set after AddComponent returns, so a hook run inside that call would log an empty
  // one. This is one reason the test looks at Update entries alone.
  auto probe = [](GameObject* o, const char* id) { o->AddComponent<Probe>()->id = id; };
  struct Case {
    const char* change;
    std::function<void(Engine&)> apply;
    std::vector<std::string> updated;  // in scene order
  } cases[] = {
      {"a component added", [&](Engine& e) { probe(e.FindPath("A"), "n"); }, {"a", "n", "b"}},
      {"a hidden object shown", [](Engine& e) { e.FindPath("Hidden")->SetActive(true); }, {"a", "h", "b"}},
      {"an object hidden", [](Engine& e) { e.FindPath("A")->SetActive(false); }, {"b"}},
      {"an object destroyed", [](Engine& e) { e.Destroy(e.FindPath("B")); }, {"a"}},
      {"an object made", [&](Engine& e) { probe(e.CreateObject("C"), "c"); }, {"a", "b", "c"}},
      {"a child given",
       [&](Engine& e) { probe(e.FindPath("A")->AddChild(std::make_unique<GameObject>(&e, "D")), "d"); },
       {"a", "d", "b"}},
  };
  // Each case loads the scene afresh, so no change carries over into the next.
  for (const Case& c : cases) {
    Load(R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"id": "a"}}]},
      {"name": "Hidden", "active": false, "components": [{"class": "Probe", "fields": {"id": "h"}}]},
      {"name": "B", "components": [{"class": "Probe", "fields": {"id": "b"}}]}]})");
    // Frames run before the change too, so the engine has already stepped the tree in its old
    // shape and a stale list of components would show up.
    Frames(2);
    c.apply(engine);
    // Drops what the earlier frames and the change itself logged, leaving only the frame under
    // test.
    g_events.clear();
    Frames(1);
    std::vector<std::string> updated;
    // Keeps the updates and cuts each at its first dot, so "a.Update@테스트장면" becomes "a" and a
    // Start logged by a new component is passed over.
    for (const std::string& e : g_events)
      if (e.ends_with(".Update@테스트장면")) updated.push_back(e.substr(0, e.find('.')));
    EXPECT_EQ(updated, c.updated) << c.change;
  }
}

TEST_F(EngineCore, SequenceRunsAtOnceToItsFirstWaitAndResumesOnLaterFrames) {
  struct Case {
    float wait;
    // At 60 frames a second 0.5 s is 30 frames and 1 s is 60. A wait of zero still gives up the
    // current frame, hence 1.
    int resumeAfter;  // frames after the starting frame at which the wait ends
  } cases[] = {{0, 1}, {0.5f, 30}, {1.0f, 60}};
  for (const Case& c : cases) {
    Load(R"({"objects": [{"name": "S", "components": [{"class": "Stepper"}]}]})");
    auto* s = engine.FindPath("S")->GetComponent<Stepper>();
    // Set before Begin, because the sequence reads it as soon as it starts.
    s->wait = c.wait;
    g_events.clear();
    Frames(1);
    int64_t f0 = engine.frameCount();
    s->Begin();
    // Checked before another frame runs: Begin itself executes the sequence as far as its first
    // wait.
    EXPECT_EQ(g_events, std::vector<std::string>{"seq.begin@" + std::to_string(f0)}) << c.wait;
    // The extra frame is for the NextFrame step. With a wait of 0.5 s the entries fall on f0, f0 +
    // 30 and f0 + 31.
    Frames(c.resumeAfter + 1);
    std::vector<std::string> expected = {"seq.begin@" + std::to_string(f0),
                                         "seq.afterWait@" + std::to_string(f0 + c.resumeAfter),
                                         "seq.end@" + std::to_string(f0 + c.resumeAfter + 1)};
    EXPECT_EQ(g_events, expected) << c.wait;
  }
}

TEST_F(EngineCore, HidingOrDestroyingTheOwnerStopsItsSequences) {
  Load(
      R"({"objects": [{"name": "S", "components": [{"class": "Stepper"}]}, {"name": "T", "components": [{"class": "Stepper"}]}]})");
  engine.FindPath("S")->GetComponent<Stepper>()->Begin();
  engine.FindPath("T")->GetComponent<Stepper>()->Begin();
  engine.FindPath("S")->SetActive(false);
  engine.Destroy(engine.FindPath("T"));
  // Removes the two "seq.begin" entries, which were logged at once by Begin. The wait is 0, so a
  // sequence still alive would log again within the five frames.
  g_events.clear();
  Frames(5);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(EngineCore, UnresolvedReferencesFailTheLoadNamingSceneObjectAndField) {
  struct Case {
    const char* json;
    // A part of the message, not the whole. Only the first case spells out scene, object and field
    // together, so the scene name passed to the load below has to match it.
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"other": "Nowhere/X"}}]}]})",
       "scene 테스트장면, object A, Probe.other: no object \"Nowhere/X\""},
      {R"({"objects": [{"name": "A", "components": [{"class": "Probe", "fields": {"typo": 1}}]}]})",
       "no field \"typo\""},
      {R"({"objects": [{"name": "A", "components": [{"class": "Nope"}]}]})", "unknown component class \"Nope\""},
      {R"({"objects": [{"name": "A", "image": {"sprite": "bg/no-such-picture"}}]})", "missing picture"},
      {R"({"objects": [{"name": "A", "button": {"binding": "Probe.Press"}}]})", "no Probe in the scene"},
      {R"({"objects": [{"name": "A", "button": {"binding": "Probe.Fly"}, "components": [{"class": "Probe"}]}]})",
       "has no operation Fly"},
      {R"({"objects": [{"name": "A"}, )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a message from one case cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(engine.LoadSceneFromText("테스트장면", c.json, error));
    EXPECT_NE(error.find(c.expect), std::string::npos) << error;
  }
}

TEST_F(EngineCore, FailedLoadKeepsTheRunningScene) {
  Load(R"({"objects": [{"name": "Keep", "components": [{"class": "Probe", "fields": {"id": "k"}}]}]})", "kept");
  std::string error;
  // Well-formed JSON whose name is a number: the load fails on the content and not on the parsing,
  // and the scene "kept" must survive that as well.
  EXPECT_FALSE(engine.LoadSceneFromText("broken", R"({"objects": [{"name": 3}]})", error));
  EXPECT_EQ(engine.SceneName(), "kept");
  EXPECT_NE(engine.FindPath("Keep"), nullptr);
}

TEST_F(EngineCore, APressGoesDownInOneFrameAndClicksInALaterOne) {
  Load(R"({"objects": [{"name": "P", "components": [{"class": "Probe", "fields": {"id": "p"}}]},
                       {"name": "Go", "tag": "문제버튼", "button": {"binding": "Probe.Press"}}]})");
  GameObject* go = engine.FindPath("Go");
  engine.PointerDown(go);
  engine.PointerUp(go);  // released at once: still waits for the next frame
  // This frame takes the press only; the release that already arrived is held over, and the click
  // runs in the following frame.
  Frames(1);
  EXPECT_TRUE(engine.PointerWentDown());
  EXPECT_EQ(Count("p.Press:Go/문제버튼"), 0);
  Frames(1);
  // True for the single frame in which the press was taken, then false again.
  EXPECT_FALSE(engine.PointerWentDown());
  EXPECT_EQ(Count("p.Press:Go/문제버튼"), 1);
  EXPECT_EQ(engine.Selected().name, "Go");

  // A hidden or non-interactable button does not click.
  go->button->interactable = false;
  engine.PointerDown(go);
  Frames(1);
  engine.PointerUp(go);
  Frames(1);
  EXPECT_EQ(Count("p.Press:Go/문제버튼"), 1);
}

TEST_F(EngineCore, AtMostOneClickPerFrame) {
  Load(R"({"objects": [{"name": "P", "components": [{"class": "Probe", "fields": {"id": "p"}}]},
                       {"name": "Go", "button": {"binding": "Probe.Press"}}]})");
  GameObject* go = engine.FindPath("Go");
  engine.QueueClick(go);
  // The second click is delayed, not dropped: the count is 1 after one frame and 2 after the next.
  engine.QueueClick(go);
  Frames(1);
  EXPECT_EQ(Count("p.Press:Go/"), 1);
  Frames(1);
  EXPECT_EQ(Count("p.Press:Go/"), 2);
}

TEST_F(EngineCore, KeysGoDownForOneFrameAndAutoRepeatIsIgnored) {
  Load(R"({"objects": []})");
  engine.KeyDown("escape");
  // Stands for the auto-repeat of a held key. If it counted as a new press, GetKeyDown would be
  // true again in the second frame.
  engine.KeyDown("escape");
  Frames(1);
  EXPECT_TRUE(engine.GetKeyDown("escape"));
  EXPECT_TRUE(engine.GetKey("escape"));
  Frames(1);
  EXPECT_FALSE(engine.GetKeyDown("escape"));
  // GetKey reports the key as held until its release, while GetKeyDown reports only the frame in
  // which it went down.
  EXPECT_TRUE(engine.GetKey("escape"));
  engine.KeyUp("escape");
  Frames(1);
  EXPECT_FALSE(engine.GetKey("escape"));
}

TEST_F(EngineCore, RandomDrawsAndRigging) {
  Load(R"({"objects": []})");
  for (int i = 0; i < 2000; ++i) {
    // The whole-number form leaves out its upper bound, giving 0, 1 or 2; the float form below may
    // return its upper bound.
    int v = engine.RandomRange(0, 3);
    ASSERT_TRUE(v >= 0 && v < 3);
    float f = engine.RandomRange(0.0f, 1.0f);
    ASSERT_TRUE(f >= 0.0f && f <= 1.0f);
  }
  // An empty range gives back its lower bound.
  EXPECT_EQ(engine.RandomRange(5, 5), 5);
  // Rigged values are handed out in order, one per draw. The 7 does not fit 0 to 2, so it is used
  // up and reported, and the third draw still gets the 0.
  engine.Rig({2, 7, 0});
  EXPECT_EQ(engine.RandomRange(0, 3), 2);
  int v = engine.RandomRange(0, 3);  // 7 is out of range: an error and a random draw
  EXPECT_TRUE(v >= 0 && v < 3);
  EXPECT_EQ(engine.RandomRange(0, 3), 0);
  auto errors = engine.TakeRigErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("7"), std::string::npos);

  // The same seed gives the same draws.
  engine.Seed(42);
  // Seeding again before the second run must restart the sequence, whatever was drawn in between.
  std::vector<int> a, b;
  for (int i = 0; i < 20; ++i) a.push_back(engine.RandomRange(0, 100));
  engine.Seed(42);
  for (int i = 0; i < 20; ++i) b.push_back(engine.RandomRange(0, 100));
  EXPECT_EQ(a, b);
}

TEST(CanvasScaler, ScaleMatchesWidthHeightOrAMix) {
  struct Case {
    int w, h;
    // m chooses what the scale follows, against a reference of 720 x 1280: 0 is width, 1 is
    // height. A 360 x 1280 window gives 360/720 = 0.5 by width and 1280/1280 = 1 by height. A
    // window of no size gives 1.
    float m, scale;
  } cases[] = {{720, 1280, 0, 1},   {1440, 2560, 0.5f, 2},    {360, 1280, 0, 0.5f}, {360, 1280, 1, 1},
               {720, 640, 1, 0.5f}, {1080, 1920, 0.5f, 1.5f}, {0, 0, 0.5f, 1}};
  for (const Case& c : cases) EXPECT_NEAR(CanvasScaleFor(c.w, c.h, c.m), c.scale, 1e-5) << c.w << "x" << c.h;
  // 720 x 2560 matched half-way: 2^(0.5·0 + 0.5·1)
  EXPECT_NEAR(CanvasScaleFor(720, 2560, 0.5f), std::sqrt(2.0f), 1e-5);
}

TEST_F(EngineCore, TransformsMapToCanvasUnits) {
  Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
      {"name": "Box", "rect": {"anchor": [0.5, 0.5], "pos": [100, 200], "size": [200, 100]}, "button": {},
       "children": [{"name": "Inner", "rect": {"anchor": [1, 1], "pos": [0, 0], "size": [10, 10]}}]}]}]})");
  GameObject* box = engine.FindPath("Canvas/Box");
  Vec3 p = box->transform.position();
  // The canvas is 720 x 1280 with y upwards, so its centre is (360, 640); adding the offset (100,
  // 200) gives (460, 840).
  EXPECT_FLOAT_EQ(p.x, 460);
  EXPECT_FLOAT_EQ(p.y, 840);
  Vec3 inner = engine.FindPath("Canvas/Box/Inner")->transform.position();
  // Anchored to Box's upper right corner, half its size away from its centre: 460 + 100 = 560 and
  // 840 + 50 = 890.
  EXPECT_FLOAT_EQ(inner.x, 560);
  EXPECT_FLOAT_EQ(inner.y, 890);
  EXPECT_EQ(engine.HitTest({460, 840}), box);
  // Box covers x from 360 to 560 and y from 790 to 890, so this point misses it and there is no
  // other button to hit.
  EXPECT_EQ(engine.HitTest({100, 100}), nullptr);
  box->transform.Translate({10, 0, 0});
  box->transform.rotation = 90;
  // Translate moves along the object's own axes. Unturned, the first call moved x from 100 to 110;
  // after the turn by 90 degrees the same step moves y from 200 to 210.
  box->transform.Translate({10, 0, 0});
  EXPECT_FLOAT_EQ(box->transform.localPosition.x, 110);
  EXPECT_FLOAT_EQ(box->transform.localPosition.y, 210);
  // Sets the position on the canvas, not the offset from the parent, so reading position() back
  // gives zero within rounding.
  box->transform.SetPosition({0, 0, 0});
  EXPECT_NEAR(box->transform.position().x, 0, 1e-3);
  EXPECT_NEAR(box->transform.position().y, 0, 1e-3);
}

// A walk down the tree computes each frame from its parent's: the same frame, to the bit, as
// computed from the root (turned, scaled, stretched and pivoted parents).
TEST_F(EngineCore, AFrameFromItsParentsIsTheFrameFromTheRoot) {
  Load(R"({"objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
      {"name": "Turned", "rect": {"anchor": [0.3, 0.6], "pos": [40, -25], "size": [300, 120], "rot": 33,
       "scale": [1.5, 0.75, 1], "pivot": [0.2, 0.9]}, "children": [
        {"name": "Stretched", "rect": {"anchorMin": [0.1, 0.2], "anchorMax": [0.8, 1], "size": [-12, 6],
         "rot": -71, "pivot": [1, 0]}, "children": [
          {"name": "Leaf", "rect": {"anchor": [1, 0.5], "pos": [7.5, 3.25], "size": [33, 17], "scale": [-1, 2, 1]}}]}]}]}]})");
  std::vector<GameObject*> chain = {engine.FindPath("Canvas"), engine.FindPath("Canvas/Turned"),
                                    engine.FindPath("Canvas/Turned/Stretched"),
                                    engine.FindPath("Canvas/Turned/Stretched/Leaf")};
  // Starts at 1 because Canvas is the root and has no parent frame to step from.
  for (std::size_t i = 1; i < chain.size(); ++i) {
    ASSERT_NE(chain[i], nullptr);
    WorldFrame whole = ComputeWorldFrame(*chain[i]);
    WorldFrame stepped = ComputeWorldFrame(*chain[i], ComputeWorldFrame(*chain[i - 1]));
    const float a[] = {whole.a, whole.b, whole.c, whole.d, whole.tx, whole.ty, whole.size.x, whole.size.y};
    const float b[] = {stepped.a,  stepped.b,  stepped.c,      stepped.d,
                       stepped.tx, stepped.ty, stepped.size.x, stepped.size.y};
    // Compares raw bytes, so even a difference in the last bit, or between 0 and -0, fails.
    // Copying the members into arrays keeps any padding in the struct out of the comparison.
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << chain[i]->name;
    EXPECT_NE(whole.a, 1.0f) << chain[i]->name;  // turned or scaled: the case is not the trivial one
  }
}

TEST_F(EngineCore, DumpReferencesNameTheControllerFields) {
  Load(
      R"({"objects": [{"name": "P", "components": [{"class": "Probe", "fields": {"other": "Target"}}]}, {"name": "Target"}]})");
  std::vector<std::string> seen;
  // The callback receives the object pointed at, not the one holding the field, together with the
  // name "Class.field".
  CollectReferences(*engine.FindPath("P"),
                    [&](const GameObject* o, const std::string& n) { seen.push_back(o->name + "=" + n); });
  EXPECT_EQ(seen, std::vector<std::string>{"Target=Probe.other"});
  std::string error;
  // The opposite direction: from "Probe.other" back to the object the field holds. A field that
  // does not exist gives null.
  EXPECT_EQ(ResolveFieldTarget(engine, "Probe.other", error), engine.FindPath("Target"));
  EXPECT_EQ(ResolveFieldTarget(engine, "Probe.nothing", error), nullptr);
}

TEST_F(EngineCore, PersistentObjectsAreCreatedOnceAndKept) {
  const char* scene =
      R"({"objects": [{"name": "Keeper", "persistent": true, "components": [{"class": "Probe", "fields": {"id": "k"}}]}]})";
  Load(scene, "one");
  // The second scene declares the same Keeper. The one already alive is kept and no copy is made,
  // so there is one Awake, no OnDestroy and one persistent root.
  Load(scene, "two");
  EXPECT_EQ(Count("k.Awake"), 1);
  EXPECT_EQ(Count("k.OnDestroy"), 0);
  EXPECT_EQ(engine.PersistentRoots().size(), 1u);
}

// What the engine tells its observers: each event once to each observer, none after it leaves,
// and an observer that outlives its engine is left alone.
TEST_F(EngineCore, ObserversHearEveryKindOfEventUntilTheyLeave) {
  struct Heard : EngineObserver {
    std::vector<std::string> seen;
    void OnSound(const SoundRecord& s) override { seen.push_back("sound " + s.clip); }
    void OnLog(const std::string& l) override { seen.push_back("log " + l); }
    void OnOpenUrl(const std::string& u) override { seen.push_back("url " + u); }
    void OnShare(const ShareMessage& m) override { seen.push_back("share " + m.text); }
    void OnAdCall(const std::string& c) override { seen.push_back("ad " + c); }
    void OnSceneLoad(const std::string& s) override { seen.push_back("load " + s); }
    void OnNotice(const std::string& n) override { seen.push_back("notice " + n); }
  };
  Heard a, b;
  engine.AddObserver(&a);
  engine.AddObserver(&b);
  engine.AddObserver(&a);  // once is enough
  // Taken from the settings so that the test does not depend on the address itself.
  const std::string store = engine.settings().OwnStorePageUrl;
  Debug::Log("한 줄");
  engine.RecordSound("sfx/button", 0.5f);
  engine.RecordAdCall("banner#1 show");
  engine.OpenURL(store);
  engine.Share({"제목", "머리말", "메시지"});
  Load(R"({"objects": []})", "다음");
  // The share fails on this platform: the notice carries the message to copy by hand.
  const std::vector<std::string> all = {"log 한 줄",    "sound sfx/button", "ad banner#1 show", "url " + store,
                                        "share 메시지", "notice",           "load 다음"};
  std::vector<std::string> got_a;
  for (const std::string& e : a.seen) {
    // The engine logs lines of its own between these events; only the line written by the test
    // counts, or the exact comparison below would fail.
    if (e.rfind("log ", 0) == 0 && e != "log 한 줄") continue;  // what the engine logs of its own
    bool notice = e.rfind("notice ", 0) == 0;
    if (notice) {
      EXPECT_NE(e.find("\n메시지"), std::string::npos) << e;
    }
    // A notice is reduced to its kind, because its wording is not fixed here beyond containing the
    // message.
    got_a.push_back(notice ? "notice" : e);
  }
  EXPECT_EQ(got_a, all);
  // Compares the unfiltered lists. Since a was added twice and b once, equal lists show that the
  // repeated AddObserver had no effect.
  EXPECT_EQ(a.seen, b.seen);
  engine.RemoveObserver(&b);
  Debug::Log("또 한 줄");
  EXPECT_EQ(a.seen.back(), "log 또 한 줄");
  EXPECT_NE(b.seen.back(), "log 또 한 줄");
  EXPECT_EQ(b.observed(), nullptr);
  // The engine goes first: its observers are let go, and nothing touches it afterwards.
  Heard c;
  {
    // Declared in an inner scope so that this engine is destroyed while c still exists.
    Engine other(testing::TestOptions());
    other.AddObserver(&c);
    EXPECT_EQ(c.observed(), &other);
  }
  EXPECT_EQ(c.observed(), nullptr);
}

// A notice said at start-up, before a front-end brought its platform services (a damaged store),
// reaches the player once the front-end comes, in order and once; a flood said to no one is not
// all kept.
TEST_F(EngineCore, NoticesSaidBeforeAFrontEndCameAreGivenToTheFirstThatComes) {
  struct Heard : PlatformBackend {
    std::vector<std::string> notices;
    void Notice(const std::string& t) override { notices.push_back(t); }
  } first, second;
  // Kept so it can be put back at the end: first and second are locals and die before the
  // fixture's engine, which would otherwise hold a pointer to a destroyed backend.
  PlatformBackend* before = engine.backend();
  engine.Notice("하나");
  engine.Notice("둘");
  engine.SetBackend(&first);
  // Said with a backend in place, so it goes straight through. It must come third, which means the
  // two waiting notices were delivered inside SetBackend.
  engine.Notice("셋");
  EXPECT_EQ(first.notices, (std::vector<std::string>{"하나", "둘", "셋"}));
  engine.SetBackend(&second);
  EXPECT_TRUE(second.notices.empty()) << "given once";
  engine.SetBackend(before);

  // A separate engine, so that the flood is said while no backend has yet been set on it.
  Engine quiet(testing::TestOptions());
  for (int i = 0; i < 10000; ++i) quiet.Notice("알림");
  Heard late;
  quiet.SetBackend(&late);
  EXPECT_FALSE(late.notices.empty());
  // A loose bound: the test requires some limit on what is kept, without fixing its exact size.
  EXPECT_LT(late.notices.size(), 1000u);
}

// Which buttons Enter and the digits press is the game's data: an engine given other roles
// presses by those, and one given none presses nothing.
TEST_F(EngineCore, KeyboardShortcutsPressTheButtonsOfTheRolesGiven) {
  EXPECT_FALSE(engine.keyboardRoles().nextTag.empty()) << "the game gives its roles to every engine";
  Load(R"({"objects": [{"name": "P", "components": [{"class": "Probe", "fields": {"id": "p"}}]},
      {"name": "Canvas", "rect": {"stretch": true}, "children": [
        {"name": "Main", "tag": "주버튼", "rect": {"pos": [0, 300], "size": [200, 100]}, "button": {"binding": "Probe.Press"}},
        {"name": "Pick2", "tag": "고르기", "rect": {"pos": [0, 0], "size": [200, 100]}, "button": {"binding": "Probe.Press"}},
        {"name": "NextButton", "tag": "다음버튼", "rect": {"pos": [0, -300], "size": [200, 100]}, "button": {"binding": "Probe.Press"}}]}]})");
  // Presses a key for one frame, then runs two more so that a click it queued can take effect.
  // Returns what follows the 8 characters of "p.Press:", for example "Main/주버튼", or an empty
  // string when nothing was pressed.
  auto press = [&](const std::string& key) {
    g_events.clear();
    engine.KeyDown(key);
    Frames(1);
    engine.KeyUp(key);
    Frames(2);
    for (auto& e : g_events)
      if (e.rfind("p.Press:", 0) == 0) return e.substr(8);
    return std::string();
  };
  struct Case {
    // The first value is matched against an object's name, as "Main" shows with the space key; the
    // second and third are matched against tags, one for Return and one for the digits.
    KeyboardRoles roles;
    std::string key, pressed;
  } cases[] = {{{"", "주버튼", "고르기"}, "return", "Main/주버튼"},
               {{"", "주버튼", "고르기"}, "2", "Pick2/고르기"},
               {{"Main", "", ""}, "space", "Main/주버튼"},
               {{"", "", ""}, "return", ""},
               {{"", "", ""}, "2", ""},
               {GameKeyboardRoles(), "return", "NextButton/다음버튼"}};
  for (const Case& c : cases) {
    // The scene stays loaded for all cases and only the roles are replaced, so in the two cases
    // with empty roles anything left from an earlier set would press a button.
    engine.SetKeyboardRoles(c.roles);
    EXPECT_EQ(press(c.key), c.pressed) << c.key << " with next tag " << c.roles.nextTag;
  }
}

}  // namespace
}  // namespace lumi
