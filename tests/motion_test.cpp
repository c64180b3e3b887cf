// The four motion effects, frame by frame at the fixed 1/60 s step: the grow-in with its sounds,
// the pulse, the spin and the breathing picture. The numbers are single-precision results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"
#include "shell/ImageAni.h"
#include "shell/OnOffItem.h"
#include "shell/OnOffItem1.h"
#include "shell/OnOffItem7.h"

namespace lumi {
namespace {

constexpr const char* kScene = R"({"objects": [
  {"name": "Sound", "components": [{"class": "AudioSource"},
    {"class": "SoundManager", "fields": {"Button": "sfx/button", "Result": "sfx/result", "ChoiceButton": "sfx/choice"}}]},
  {"name": "Grow", "components": [{"class": "OnOffItem"}]},
  {"name": "Pulse", "components": [{"class": "OnOffItem1"}]},
  {"name": "Spin", "components": [{"class": "OnOffItem7"}]},
  {"name": "Breath", "components": [{"class": "ImageAni"}]}]})";

class MotionEffects : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Load(kScene);
  }
  Vec3 Scale(const char* name) { return engine.FindPath(name)->transform.localScale; }
  void ExpectScale(const char* name, Vec3 want, const std::string& where) {
    Vec3 s = Scale(name);
    EXPECT_FLOAT_EQ(s.x, want.x) << where;
    EXPECT_FLOAT_EQ(s.y, want.y) << where;
    EXPECT_FLOAT_EQ(s.z, want.z) << where;
  }
};

TEST_F(MotionEffects, GrowInWaitsSixFramesThenGrowsToFullSize) {
  struct Row {
    int frame;
    Vec3 scale;
  } rows[] = {{1, {0, 0, 0}},
              {6, {0, 0, 0}},
              {7, {0.0699999928f, 0.0899999887f, 1}},
              {8, {0.109999985f, 0.12999998f, 1}},
              {29, {0.94999963f, 0.969999611f, 1}},
              {30, {0.989999592f, 1.00999963f, 1}},
              {31, {1, 1, 1}},
              {45, {1, 1, 1}}};
  int frame = 0;
  for (const Row& r : rows) {
    while (frame < r.frame) {
      Frames(1);
      ++frame;
      if (frame == 1) {
        // Both sounds in the first frame, while the element is still at (0, 0, 0).
        auto sounds = recorded.sounds.Take().first;
        ASSERT_EQ(sounds.size(), 2u);
        EXPECT_EQ(sounds[0].clip, "sfx/choice");
        EXPECT_FLOAT_EQ(sounds[0].volume, 0.3f * 0.6f);
        EXPECT_EQ(sounds[1].clip, "sfx/result");
        EXPECT_FLOAT_EQ(sounds[1].volume, 0.6f);
      }
    }
    ExpectScale("Grow", r.scale, "frame " + std::to_string(r.frame));
  }
  EXPECT_TRUE(recorded.sounds.Take().first.empty());

  // Set from outside, the growth starts again at once on the next frame, without a sound.
  ASSERT_EQ(OnOffItem::instance, engine.FindPath("Grow")->GetComponent<OnOffItem>());
  OnOffItem::instance->addS = 0.5f;
  Frames(1);
  ExpectScale("Grow", {0.52f, 0.54f, 1}, "after addS 0.5");
  OnOffItem::instance->addS = 0;
  Frames(1);
  ExpectScale("Grow", {0.02f, 0.04f, 1}, "after addS 0");
  EXPECT_TRUE(recorded.sounds.Take().first.empty());
}

TEST_F(MotionEffects, TheGrowInInstanceGoesWithItsObject) {
  engine.Destroy(engine.FindPath("Grow"));
  Frames(1);
  EXPECT_EQ(OnOffItem::instance, nullptr);
}

TEST_F(MotionEffects, PulseSwingsBetweenOneAndAboutOnePointZeroFive) {
  struct Row {
    int frame;
    float x, y;
  } rows[] = {{1, 1.00166667f, 1.00333333f},  {16, 1.05166662f, 1.05333328f},   // the last step up
              {17, 1.05166662f, 1.04999995f}, {33, 0.998333335f, 0.99666667f},  // down, below 1
              {34, 0.998333335f, 1},          {50, 1.05166662f, 1.05333328f}};  // up again
  int frame = 0;
  for (const Row& r : rows) {
    while (frame < r.frame) Frames(1), ++frame;
    ExpectScale("Pulse", {r.x, r.y, 1}, "frame " + std::to_string(r.frame));
  }
  // Disabled, it stands still at its size; enabled again, it goes on from there.
  auto* pulse = engine.FindPath("Pulse")->GetComponent<OnOffItem1>();
  pulse->SetEnabled(false);
  Frames(20);
  ExpectScale("Pulse", {1.05166662f, 1.05333328f, 1}, "disabled");
  pulse->SetEnabled(true);
  Frames(1);
  ExpectScale("Pulse", {1.05166662f, 1.04999995f, 1}, "enabled again");
}

TEST_F(MotionEffects, AVeryLongFrameCarriesThePulseFarOutAndTheNextFrameTurnsIt) {
  engine.SetFixedStep(false);
  engine.Tick(2.0f);  // capped at a third of a second
  ExpectScale("Pulse", {1.0333333f, 1.0666666f, 1}, "long frame");
  engine.SetFixedStep(true);
  Frames(1);
  ExpectScale("Pulse", {1.06499994f, 1.06333327f, 1}, "next frame");
}

TEST_F(MotionEffects, SpinTurnsOnceInThreeSecondsAndKeepsGoing) {
  RectTransform& t = engine.FindPath("Spin")->transform;
  Frames(1);
  EXPECT_FLOAT_EQ(t.rotation, 2);
  Frames(179);
  EXPECT_FLOAT_EQ(t.rotation, 360);
  Frames(180);
  EXPECT_FLOAT_EQ(t.rotation, 720);  // no reset after a turn
  EXPECT_EQ(engine.FindPath("Spin")->transform.localScale, (Vec3{1, 1, 1}));
}

TEST_F(MotionEffects, BreathingStartsAfterItsDelayAndRepeatsEverySixtyFrames) {
  // Still until the random delay of 0.1 to 1.5 s has passed.
  int still = 0;
  while (Scale("Breath") == (Vec3{1, 1, 1}) && still < 200) Frames(1), ++still;
  EXPECT_GE(still, 7);   // the start frame and 0.1 s
  EXPECT_LE(still, 92);  // the start frame and 1.5 s
  // The frame that moved it is the first of the cycle.
  ExpectScale("Breath", {1.00049996f, 1.00099993f, 1}, "cycle frame 1");
  struct Row {
    int frame;
    float x, y;
  } rows[] = {{2, 1.00149989f, 1.00199986f},   {30, 1.02949786f, 1.02999783f}, {31, 1.02949786f, 1.0289979f},
              {60, 1.00049996f, 0.99999994f},  {61, 1.00049996f, 1.00099993f}, {90, 1.02949786f, 1.02999783f},
              {120, 1.00049996f, 0.99999994f}, {180, 1.00049996f, 0.99999994f}};
  int frame = 1;
  for (const Row& r : rows) {
    while (frame < r.frame) Frames(1), ++frame;
    ExpectScale("Breath", {r.x, r.y, 1}, "cycle frame " + std::to_string(r.frame));
  }
}

TEST_F(MotionEffects, EveryBreathingDelayLiesBetweenATenthAndOneAndAHalfSeconds) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    engine.Seed(seed);
    Load(kScene);
    int still = 0;
    while (Scale("Breath") == (Vec3{1, 1, 1}) && still < 200) Frames(1), ++still;
    EXPECT_GE(still, 7);
    EXPECT_LE(still, 92);
  }
}

}  // namespace
}  // namespace lumi
