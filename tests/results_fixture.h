// A small engine on the packaged scenes for the result screen, the save slots and the viewer:
// scene helpers, taps, and the class-wide values put back after every test.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/engine.h"
#include "codec/answer_list_codec.h"
#include "engine_fixture.h"
#include "quiz/PlayTest.h"
#include "results/LoadPoupScipt.h"
#include "results/ResultPrint.h"

namespace lumi::testing {

// Nine statements as a finished test leaves them.
inline std::vector<std::string> NineAnswers(const std::string& tag) {
  std::vector<std::string> out;
  for (int i = 1; i <= 9; ++i) out.push_back(tag + " 문장 " + std::to_string(i) + " (취향)");
  return out;
}

// Runs a call inside the next frame's updates, where a scene load it asks for waits for the end
// of the frame; `after` looks at the screen before the load replaces it.
class InFrameCall : public Component {
  LUMI_COMPONENT(InFrameCall)
 public:
  std::function<void()> call, after;
  void Update() override {
    if (!call) return;
    auto c = std::move(call), a = std::move(after);
    call = nullptr;
    c();
    if (a) a();
  }
};

// The class-wide values of the result screen and the viewer as a fresh process has them.
inline void ResetResultState() {
  ResultPrint::IdeaTypeImage = 0;
  ResultPrint::IdeaAnswers.clear();
  PlayTest::Man() = false;
  LoadPoupScipt::SlotType() = 0;
  LoadPoupScipt::MyName().clear();
  LoadPoupScipt::ShownImageName().clear();
  LoadPoupScipt::ShownPicture() = nullptr;
  LoadPoupScipt::ShownPass().clear();
}

class ResultsTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ResetResultState();
  }
  void TearDown() override { ResetResultState(); }

  // Opens a packaged scene and runs its first frame (the start calls).
  void Open(const std::string& scene) {
    LoadNow(scene);
    Frames(1);
  }
  // The result screen after a finished test of `code` whose answers are stored.
  void OpenResult(int code, const std::string& tag = "결과") {
    ResultPrint::IdeaTypeImage = code;
    ResultPrint::IdeaAnswers = answers::Encode(NineAnswers(tag));
    PlayTest::Man() = code / 10 == 1;
    engine.prefs().SetString("선택문제", ResultPrint::IdeaAnswers);
    Open("결과보기");
  }
  void Type(const std::string& path, const std::string& text) {
    GameObject* o = At(path);
    ASSERT_TRUE(o && o->input) << path;
    o->input->SetText(text);
  }
  std::string Text(const std::string& path) {
    GameObject* o = At(path);
    if (!o) return "";
    if (o->input) return o->input->text;
    return o->label ? o->label->text : "";
  }
  std::string SpriteKey(const std::string& path) {
    GameObject* o = At(path);
    return o && o->image && o->image->sprite ? o->image->sprite->key : "";
  }
  void InFrame(std::function<void()> call, std::function<void()> after) {
    auto* probe = engine.CreateObject("InFrameCall")->AddComponent<InFrameCall>();
    probe->call = std::move(call);
    probe->after = std::move(after);
    Frames(1);
  }
  // Whether `scene` was loaded since the last call, or asked for while its file is not there yet.
  bool Loaded(const std::string& scene) {
    bool yes = false;
    for (auto& l : recorded.loads.Take().first) yes = yes || l == scene;
    for (auto& l : recorded.logs.Take().first) yes = yes || l.find("\"" + scene + "\"") != std::string::npos;
    return yes;
  }
  ResultPrint* Result() { return engine.FindComponent<ResultPrint>(); }
};

}  // namespace lumi::testing
