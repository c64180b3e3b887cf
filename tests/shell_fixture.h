// A small engine on the packaged scenes for the main menu and the app shell: presses that land
// only where a finger would, the recorded clicks and addresses, and the class-wide values of a
// fresh run put back around every test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine.h"
#include "audio/SoundManager.h"
#include "engine_fixture.h"
#include "quiz/PlayTest.h"
#include "shell/TextMove.h"

namespace lumi::testing {

// The class-wide values as a new run of the app has them.
inline void ResetShellRun() {
  TextMove::MatchPopUp() = false;
  TextMove::MatchPopUp2() = false;
  TextMove::day().clear();
  SoundManager::isSfxMute() = false;
  SoundManager::isBGMute() = false;
  PlayTest::Man() = false;
}

class ShellTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    engine.SetDate({2024, 5, 17});
    ResetShellRun();
  }
  void TearDown() override { ResetShellRun(); }

  // Loads a packaged scene, runs its first frame and forgets what that recorded.
  void Open(const std::string& scene) {
    LoadNow(scene);
    Frames(1);
    Forget();
  }
  void Forget() {
    recorded.sounds.Take();
    recorded.urls.Take();
    recorded.shares.Take();
    recorded.logs.Take();
  }
  std::string Text(const std::string& path) {
    GameObject* o = At(path);
    return o && o->label ? o->label->text : "";
  }
  // A press at the button's middle, as a finger makes it: whatever is on top there takes it.
  void Press(const std::string& path) {
    GameObject* o = At(path);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(Engine::Pressable(o)) << path << " cannot be pressed now";
    WorldFrame f = ComputeWorldFrame(*o);
    Vec2 m = f.Min();
    GameObject* top = engine.HitTest(f.ToCanvas({m.x + f.size.x / 2, m.y + f.size.y / 2}));
    bool inside = false;
    for (GameObject* p = top; p; p = p->parent()) inside = inside || p == o;
    ASSERT_TRUE(inside) << path << " is covered by " << (top ? top->Path() : "nothing");
    engine.QueueClick(o);
    Frames(1);
  }
  void Key(const std::string& key) {
    engine.KeyDown(key);
    Frames(1);
    engine.KeyUp(key);
    Frames(1);
  }
  std::vector<std::string> Urls() { return recorded.urls.Take().first; }
};

}  // namespace lumi::testing
