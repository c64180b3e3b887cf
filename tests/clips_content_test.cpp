// Checks the packaged clips: each parses, names only pictures that exist and that the run-time
// rasteriser can draw at the layer's proportions, and has the length its place in the date needs.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "app/engine.h"
#include "app/video.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The clips by key: the four rides are looked up by the exact label of the ride chosen.
const std::map<std::string, std::pair<float, float>>& ExpectedLengths() {
  static const std::map<std::string, std::pair<float, float>> m{{"메가스톰", {5, 8}},
                                                                {"워터슬라이드", {5, 8}},
                                                                {"워터봅슬레이", {5, 8}},
                                                                {"아쿠아루프", {5, 8}},
                                                                {"바다", {10, 12}}};
  return m;
}

// A number attribute of the root <svg> element, or -1.
float RootNumber(const std::string& text, const std::string& name) {
  std::size_t root = text.find("<svg");
  std::size_t end = text.find('>', root);
  std::size_t at = text.find(" " + name + "=\"", root);
  if (root == std::string::npos || at == std::string::npos || at > end) return -1;
  return std::stof(text.substr(at + name.size() + 3));
}

// Only what the run-time rasteriser draws may appear in a picture.
void ExpectDrawable(const std::string& key, const std::string& text) {
  static const std::set<std::string> allowed{"svg",     "g",    "path",     "rect",   "circle",
                                             "ellipse", "line", "polyline", "polygon"};
  EXPECT_EQ(text.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << key;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    if (at + 1 < text.size() && text[at + 1] == '/') continue;
    std::size_t end = at + 1;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    std::string name = text.substr(at + 1, end - at - 1);
    EXPECT_TRUE(allowed.count(name)) << key << ": <" << name << ">";
  }
  for (const char* banned : {"url(", "style=", "class=", "href", "Gradient"})
    EXPECT_EQ(text.find(banned), std::string::npos) << key << ": " << banned;
}

TEST(ClipsContent, EveryClipParsesHasItsLengthAndDrawsOnlyPicturesThatExist) {
  Engine engine{EngineOptions{}};
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const fs::path dir = fs::path(LUMICEL_CONTENT_DIR) / "clips";
  ASSERT_TRUE(fs::is_directory(dir)) << dir;

  std::set<std::string> seen;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".json") continue;
    const std::string key = entry.path().stem().string();
    SCOPED_TRACE(key);
    seen.insert(key);
    ClipData clip;
    ASSERT_TRUE(ParseClip(ReadFile(entry.path()), clip, error)) << error;
    ASSERT_FALSE(clip.layers.empty());

    auto expected = ExpectedLengths().find(key);
    ASSERT_NE(expected, ExpectedLengths().end()) << "a clip nobody plays";
    EXPECT_GE(clip.duration, expected->second.first);
    EXPECT_LE(clip.duration, expected->second.second);
    // The rides end on their last picture (the splash); the sea goes round until it is closed.
    EXPECT_EQ(clip.loop, key == "바다");

    // The first layer is the full-screen background, opaque from the start.
    const ClipKey first = SampleLayer(clip.layers.front(), 0);
    EXPECT_GE(clip.layers.front().size.x * first.scale.x, 720.0f);
    EXPECT_GE(clip.layers.front().size.y * first.scale.y, 1280.0f);
    EXPECT_FLOAT_EQ(first.alpha, 1.0f);

    for (std::size_t i = 0; i < clip.layers.size(); ++i) {
      const ClipLayer& layer = clip.layers[i];
      if (!layer.keys.empty()) {
        EXPECT_GE(layer.keys.front().t, 0.0f) << "layer " << i;
        EXPECT_LE(layer.keys.back().t, clip.duration + 1e-3f) << "layer " << i << " moves after the end";
      }
      for (const std::string& picture : layer.frames) {
        if (!engine.resources().HasSprite(picture)) {
          ADD_FAILURE() << "layer " << i << " names a missing picture: " << picture;
          continue;
        }
        const fs::path file = fs::path(LUMICEL_CONTENT_DIR) / "images" / (picture + ".svg");
        ASSERT_TRUE(fs::is_regular_file(file)) << picture << " should be packaged content";
        const std::string text = ReadFile(file);
        ExpectDrawable(picture, text);
        // A layer stretches its picture to its size, so the two must have the same proportions.
        const float w = RootNumber(text, "width"), h = RootNumber(text, "height");
        ASSERT_GT(w, 0) << picture;
        ASSERT_GT(h, 0) << picture;
        EXPECT_NEAR(w / h, layer.size.x / layer.size.y, 0.01f * w / h) << "layer " << i << ": " << picture;
      }
    }
  }
  for (const auto& [key, lengths] : ExpectedLengths()) {
    EXPECT_TRUE(seen.count(key)) << "missing clip " << key;
    EXPECT_TRUE(engine.resources().HasVideo(key)) << key;
  }
}

}  // namespace
}  // namespace lumi
