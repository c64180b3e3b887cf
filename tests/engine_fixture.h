// A small engine for tests: the packaged content, an in-memory store, fixed 1/60 s frames; and the
// same engine on the headless platform with its line protocol, for the tests of the real screens.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/recorder.h"
#include "headless/headless.h"

namespace lumi::testing {

// The names of the game's scene files (content/scenes/*.json), sorted.
inline std::vector<std::string> SceneNames() {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(LUMICEL_SOURCE_DIR) / "content/scenes"))
    if (e.path().extension() == ".json") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The middle of an object's rect on the canvas, where a finger presses it.
inline Vec2 CentreOf(const GameObject& o) {
  WorldFrame f = ComputeWorldFrame(o);
  return f.ToCanvas({f.Min().x + f.size.x / 2, f.Min().y + f.size.y / 2});
}

inline EngineOptions TestOptions() {
  EngineOptions o;
  o.seed = 1;
  return o;
}

// Everything an engine tells its observers from the moment this is made (sounds, log lines,
// addresses, shares, ad calls, scene loads, notices), each in a list a test takes and looks at.
class Recorded : public Recording {
 public:
  explicit Recorded(Engine& engine) { engine.AddObserver(this); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
  }
  // Loads a scene written inline.
  void Load(const std::string& json, const std::string& name = "테스트장면") {
    std::string error;
    ASSERT_TRUE(engine.LoadSceneFromText(name, json, error)) << error;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Tick();
  }
  Engine engine{TestOptions()};
  Recorded recorded{engine};
};

// The engine on the headless platform (the network reachable, every share taken), with the line
// protocol over it: packaged scenes by name, objects by path, taps and the clicks they make.
class SceneTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine.SetBackend(&backend);
  }
  // Loads a packaged scene at once; its first frame is not yet run.
  void LoadNow(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow(scene, error)) << error;
  }
  // One line of the protocol and its answer.
  nlohmann::json Run(const std::string& line) {
    bool quit = false;
    return nlohmann::json::parse(session.Execute(line, quit));
  }
  GameObject* At(const std::string& path) {
    GameObject* o = engine.FindPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool Active(const std::string& path) {
    GameObject* o = At(path);
    return o && o->activeInHierarchy();
  }
  // A click on a button as a tap leaves it: selected and run in the next frame.
  void Tap(const std::string& path) {
    GameObject* o = engine.FindPath(path);
    ASSERT_NE(o, nullptr) << path;
    ASSERT_TRUE(Engine::Pressable(o)) << path << " cannot be pressed now";
    engine.QueueClick(o);
    Frames(1);
  }
  // The clips played since the last look.
  std::vector<std::string> TakeSounds() {
    std::vector<std::string> out;
    for (auto& s : recorded.sounds.Take().first) out.push_back(s.clip);
    return out;
  }
  // The button clicks heard since the last look at the sounds.
  int Clicks() {
    int n = 0;
    for (auto& c : TakeSounds()) n += c == "sfx/button";
    return n;
  }

  HeadlessBackend backend;
  HeadlessSession session{engine};
};

}  // namespace lumi::testing
