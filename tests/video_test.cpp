/*
 * Tests keyframed picture clips, first parsed and sampled directly, then run by a VideoPlayer
 * inside an engine. The fixture writes its clip into a temporary content root before the engine
 * starts and loads a scene whose player has no clip yet. The player tests then hand one over with
 * SetClip, advance time with Tick, and read the child objects or the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/data_dir.h"
#include "app/engine.h"
#include "app/video.h"
#include "engine_fixture.h"

namespace lumi {
namespace {

TEST(Clip, LayersInterpolateBetweenKeys) {
  ClipData c;
  std::string error;
  ASSERT_TRUE(ParseClip(R"({"duration": 2, "layers": [
      {"image": "event/00", "size": [480, 600], "keys": [{"t": 0, "pos": [0, 0], "alpha": 0}, {"t": 1, "pos": [100, -50], "scale": [2, 2], "alpha": 1}]},
      {"frames": ["event/01", "event/02"], "fps": 4, "ease": "smooth", "keys": [{"t": 0, "rot": 0}, {"t": 2, "rot": 90}]}]})",
                        c, error))
      << error;
  ASSERT_EQ(c.layers.size(), 2u);
  // The first key names no scale, so the expected 1.5 lies midway between a default of 1 and the
  // second key's 2.
  ClipKey k = SampleLayer(c.layers[0], 0.5f);
  EXPECT_FLOAT_EQ(k.pos.x, 50);
  EXPECT_FLOAT_EQ(k.pos.y, -25);
  EXPECT_FLOAT_EQ(k.scale.x, 1.5f);
  EXPECT_FLOAT_EQ(k.alpha, 0.5f);
  EXPECT_FLOAT_EQ(SampleLayer(c.layers[0], 5).pos.x, 100);  // held after the last key
  EXPECT_FLOAT_EQ(SampleLayer(c.layers[1], 1).rot, 45);     // smooth ease is symmetric
  // A linear turn would stand at 90 / 4 = 22.5 here; only a smaller angle shows the slow start,
  // since both eases give 45 at the midpoint.
  EXPECT_LT(SampleLayer(c.layers[1], 0.5f).rot, 45.0f / 2);

  // In turn: a root that is no object, a zero duration, no layers, a layer without a picture, a
  // key without a time, and an excessive frame rate.
  for (const char* bad :
       {"[]", R"({"duration": 0, "layers": []})", R"({"duration": 1})", R"({"duration": 1, "layers": [{"keys": []}]})",
        R"({"duration": 1, "layers": [{"image": "a", "keys": [{"pos": [1, 2]}]}]})",
        R"({"duration": 1, "layers": [{"image": "a", "fps": 1000}]})"})
    EXPECT_FALSE(ParseClip(bad, c, error)) << bad;
}

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "clips");
    std::ofstream(dir.path() / "clips" / "물놀이.json")
        << R"({"duration": 1, "layers": [{"frames": ["event/39", "event/40"], "fps": 2, "keys": [{"t": 0, "pos": [0, 0]}, {"t": 1, "pos": [60, 0]}]}]})";
    EngineOptions o;
    o.seed = 1;
    o.contentRoots = {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR, dir.path()};
    engine = std::make_unique<Engine>(o);
    recorded = std::make_unique<testing::Recorded>(*engine);
    std::string error;
    ASSERT_TRUE(engine->Init(error)) << error;
    ASSERT_TRUE(engine->LoadSceneFromText(
        "영상", R"({"objects": [{"name": "View", "components": [{"class": "VideoPlayer"}]}]})", error))
        << error;
    player = engine->FindPath("View")->GetComponent<VideoPlayer>();
  }
  // Destroyed in reverse order: the recorder goes before the engine it was built on, and the
  // engine before its content directory.
  TempDir dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<testing::Recorded> recorded;
  VideoPlayer* player = nullptr;
};

TEST_F(Player, PlaysItsClipAsChildPicturesAndIsNotRestartedByTheSameClip) {
  player->SetClip(engine->resources().LoadVideo("물놀이"));
  ASSERT_TRUE(player->isPlaying());
  GameObject* layer = engine->FindPath("View/layer0");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->image->sprite->key, "event/39");
  // Thirty ticks make half a second: x is 60 * 0.5 = 30, and at 2 fps the second picture begins.
  for (int i = 0; i < 30; ++i) engine->Tick();
  EXPECT_NEAR(layer->transform.localPosition.x, 30, 0.5f);
  EXPECT_EQ(layer->image->sprite->key, "event/40");
  player->SetClip(engine->resources().LoadVideo("물놀이"));  // assigned again every frame by a script
  EXPECT_NEAR(player->time(), 0.5f, 1e-3);
  // 70 ticks in all pass the 60 of the clip; had SetClip restarted it, only 40 would have run and
  // it would still be playing.
  for (int i = 0; i < 40; ++i) engine->Tick();
  EXPECT_FALSE(player->isPlaying());  // a clip that does not loop stops at its end, on its last picture
  EXPECT_NEAR(layer->transform.localPosition.x, 60, 1e-3);
}

TEST_F(Player, AMissingClipPlaysNothingAndSaysSo) {
  // Drops what start-up logged, so that log[0] below comes from the missing clip.
  recorded->logs.Take();
  player->SetClip(engine->resources().LoadVideo("없는영상"));
  engine->Tick();
  EXPECT_EQ(engine->FindPath("View/layer0"), nullptr);
  auto log = recorded->logs.Take().first;
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log[0].find("없는영상"), std::string::npos);
}

}  // namespace
}  // namespace lumi
