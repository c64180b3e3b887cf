// Every text stays inside its box: each label of every screen, with every part shown (the popups,
// the date's panels and frames), laid out as the window draws it on a phone's 450 x 800 and
// 360 x 640, at the normal size and with the larger-text setting. The larger text is larger
// where its box holds it and never smaller than the normal one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "app/render.h"
#include "date/DateManager.h"
#include "engine_fixture.h"
#include "sdl/renderer.h"
#include "shell/SoundSettings.h"

namespace lumi {
namespace {

void ShowAll(GameObject& o) {
  if (!o.activeSelf()) o.SetActive(true);
  for (std::size_t i = 0; i < o.children().size(); ++i) ShowAll(*o.children()[i]);
}

// The size chosen for a larger text, on a made-up text 10 px wide a pixel of size that breaks
// into a second line past `breaks`: the largest size whose block fits the rect in no more lines
// than at the normal size, else the normal size.
TEST(TextFit, TheLargerSizeIsTheLargestThatFitsInAsManyLines) {
  struct Case {
    int smallest, largest;
    Vec2 rect;
    int breaks;  // from this size on, two lines
    int chosen;
  } cases[] = {
      {20, 24, {300, 40}, 99, 24},  // room to spare
      {20, 24, {225, 40}, 99, 22},  // as wide as the rect holds
      {20, 24, {300, 40}, 23, 22},  // not broken into two lines
      {20, 24, {300, 21}, 99, 21},  // as high as the rect holds
      {20, 24, {150, 40}, 99, 20},  // nothing fits: its own size
      {20, 20, {150, 40}, 99, 20},  // no larger size asked for
  };
  for (const Case& c : cases) {
    auto block = [&](int px) {
      return px >= c.breaks ? TextBlock{{px * 5.0f, px * 2.0f}, 2} : TextBlock{{px * 10.0f, px * 1.0f}, 1};
    };
    EXPECT_EQ(FitTextSize(c.smallest, c.largest, c.rect, block), c.chosen)
        << c.rect.x << " x " << c.rect.y << ", two lines from " << c.breaks;
  }
}

TEST(TextFit, EveryLabelOfEveryScreenFitsItsBoxAtBothSizes) {
  struct Size {
    int w, h;
  };
  int larger = 0, labels = 0;
  for (const Size screen : {Size{450, 800}, Size{360, 640}}) {
    OffscreenFrame frame(screen.w, screen.h);
    for (const float scale : {1.0f, SoundSettings::kLargerTextScale}) {
      for (const std::string& name : testing::SceneNames()) {
        SCOPED_TRACE(name);
        Engine engine(testing::TestOptions());
        std::string error;
        ASSERT_TRUE(engine.Init(error)) << error;
        ASSERT_TRUE(engine.LoadSceneNow(name, error)) << error;
        engine.Tick();
        for (std::size_t i = 0; i < engine.Roots().size(); ++i) ShowAll(*engine.Roots()[i]);
        ASSERT_TRUE(frame.Render(engine, error)) << error;
        engine.SetScreen(screen.w, screen.h);
        engine.SetTextScale(scale);
        std::vector<DrawItem> items;
        DrawOptions options;
        options.overlays = false;
        CollectDrawList(engine, options, items);
        const ScreenMap map = ScreenMapOf(engine);
        for (const DrawItem& it : items) {
          if (it.kind != DrawKind::Text || it.role != TextRole::Label) continue;
          const SceneRenderer::TextFit fit = frame.renderer()->FitText(it, map);
          if (fit.px == 0) continue;
          ++labels;
          const int normal = static_cast<int>(std::lround(it.fontSize * PixelScale(it.frame, map).y));
          EXPECT_GE(fit.px, std::min(normal, 512));
          larger += fit.px > normal;
          if (fit.block.x > fit.room.x + 1 || fit.block.y > fit.room.y + 1)
            ADD_FAILURE() << screen.w << "x" << screen.h << " at " << scale << ": " << it.object->Path() << " \""
                          << it.text << "\" " << fit.px << " px: " << fit.block.x << " x " << fit.block.y << " in "
                          << fit.room.x << " x " << fit.room.y;
        }
      }
    }
  }
  EXPECT_GT(labels, 0);
  EXPECT_GT(larger, 0);
}

// Every wording of the date in the box that shows it: narration in the narration box, the
// partner's lines in the speech bubble, choices on the buttons of their panel, with the names as
// long as the name fields take (10 characters) and the other slots as a long choice.
TEST(TextFit, EveryLineOfTheDateFitsItsBoxAtBothSizes) {
  struct Line {
    std::string text;
    int box;  // 0 narration, 1 speech bubble, 2, 4 or 6: a choice of that panel
  };
  std::vector<Line> lines;
  const std::regex name(R"(\{(myName|yourName)(:[^}]*)?\})"), slot(R"(\{[^}]*\})");
  std::function<void(const nlohmann::json&, int)> walk = [&](const nlohmann::json& v, int box) {
    if (v.is_string()) {
      std::string t = std::regex_replace(v.get<std::string>(), name, "가나다라마바사아자차");
      lines.push_back({std::regex_replace(t, slot, "분위기좋은레스토랑"), box});
    } else if (v.is_array()) {
      for (auto& e : v) walk(e, v.size() <= 2 ? 2 : v.size() <= 4 ? 4 : 6);
    } else if (v.is_object()) {
      for (auto& [k, e] : v.items()) walk(e, box);
    }
  };
  for (const auto& file :
       std::filesystem::directory_iterator(std::filesystem::path(LUMICEL_CONTENT_DIR) / "text/date")) {
    const nlohmann::json groups = nlohmann::json::parse(std::ifstream(file.path()));
    for (auto& [scene, entries] : groups.items())
      for (auto& [key, value] : entries.items()) {
        if (key.ends_with(".place")) continue;  // the place's name has a box of its own
        walk(value, key.ends_with(".talk") ? 1 : 0);
      }
  }
  ASSERT_GT(lines.size(), 500u);

  struct Size {
    int w, h;
  };
  for (const Size screen : {Size{450, 800}, Size{360, 640}}) {
    OffscreenFrame frame(screen.w, screen.h);
    Engine engine(testing::TestOptions());
    std::string error;
    ASSERT_TRUE(engine.Init(error)) << error;
    ASSERT_TRUE(engine.LoadSceneNow("데이트하기", error)) << error;
    engine.Tick();
    auto* dm = engine.FindComponent<DateManager>();
    ASSERT_NE(dm, nullptr);
    for (GameObject* o : {dm->TalkBox, dm->Chice2, dm->Chice4, dm->Chice6}) ShowAll(*o);
    const GameObject* boxes[7] = {engine.FindPath("Canvas/GameView/Narration/Text"),
                                  engine.FindPath("Canvas/GameView/TalkBox/Text")};
    for (GameObject* panel : {dm->Chice2, dm->Chice4, dm->Chice6})
      boxes[panel->children().size()] = panel->children()[0]->Child("Text");
    dm->MainText->text = dm->TalkText->text = "가";
    for (GameObject* panel : {dm->Chice2, dm->Chice4, dm->Chice6})
      panel->children()[0]->Child("Text")->label->text = "가";
    ASSERT_TRUE(frame.Render(engine, error)) << error;
    engine.SetScreen(screen.w, screen.h);
    const ScreenMap map = ScreenMapOf(engine);
    for (const float scale : {1.0f, SoundSettings::kLargerTextScale}) {
      engine.SetTextScale(scale);
      std::vector<DrawItem> items;
      CollectDrawList(engine, {}, items);
      const DrawItem* drawn[7] = {};
      for (const DrawItem& it : items)
        for (int b = 0; b < 7; ++b)
          if (boxes[b] && it.object == boxes[b] && it.kind == DrawKind::Text) drawn[b] = &it;
      int overflowing = 0;
      for (const Line& line : lines) {
        ASSERT_NE(drawn[line.box], nullptr) << line.box;
        DrawItem it = *drawn[line.box];
        it.text = line.text;
        const SceneRenderer::TextFit fit = frame.renderer()->FitText(it, map);
        if (fit.block.x > fit.room.x + 1 || fit.block.y > fit.room.y + 1) {
          if (++overflowing <= 20)
            ADD_FAILURE() << screen.w << "x" << screen.h << " at " << scale << ": box " << line.box << " \""
                          << line.text << "\" " << fit.px << " px: " << fit.block.x << " x " << fit.block.y << " in "
                          << fit.room.x << " x " << fit.room.y;
        }
      }
      EXPECT_EQ(overflowing, 0) << screen.w << "x" << screen.h << " at " << scale;
    }
  }
}

}  // namespace
}  // namespace lumi
