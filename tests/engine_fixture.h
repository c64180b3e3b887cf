// A small engine for tests: the packaged content, an in-memory store, fixed 1/60 s frames.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "app/engine.h"

namespace lumi::testing {

inline EngineOptions TestOptions() {
  EngineOptions o;
  o.seed = 1;
  return o;
}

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
};

}  // namespace lumi::testing
