// The dialogs agree on their primary button: in every popup (a full-screen backdrop that takes
// presses) the button Enter presses is drawn in the one primary style, and no other button of the
// popup wears it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/keyboard.h"
#include "engine_fixture.h"
#include "shell/button_roles.h"

namespace lumi {
namespace {

using nlohmann::json;

constexpr const char* kPrimaryFill = "#C9446C";
constexpr const char* kPrimaryText = "#FFFFFF";

std::string Fill(const json& o) { return o.contains("image") ? o["image"].value("color", "") : ""; }
std::string TextColour(const json& o) {
  if (o.contains("children"))
    for (const json& c : o["children"])
      if (c.contains("label")) return c["label"].value("color", "");
  return "";
}
bool IsBackdrop(const json& o) {
  return o.contains("image") && o["image"].value("raycast", false) && o.contains("rect") &&
         o["rect"].value("stretch", false);
}

void Check(const json& o, const std::string& path, bool in_popup, int& primaries) {
  const std::string here = path + "/" + o.value("name", "?");
  const bool popup = in_popup || IsBackdrop(o);
  if (popup && o.contains("button")) {
    const bool primary = o.value("tag", "") == kNextStepButtonTag;
    if (primary) {
      ++primaries;
      EXPECT_EQ(Fill(o), kPrimaryFill) << here;
      EXPECT_EQ(TextColour(o), kPrimaryText) << here;
    } else {
      EXPECT_NE(Fill(o), kPrimaryFill) << here << " looks primary but Enter does not press it";
    }
  }
  if (o.contains("children"))
    for (const json& c : o["children"]) Check(c, here, popup, primaries);
}

TEST(Dialogs, OnePrimaryStyleInEveryPopup) {
  int primaries = 0;
  for (const std::string& name : testing::SceneNames()) {
    std::ifstream in(std::filesystem::path(LUMICEL_SOURCE_DIR) / "content/scenes" / (name + ".json"));
    const json scene = json::parse(in);
    for (const json& o : scene["objects"]) Check(o, name, false, primaries);
  }
  EXPECT_GT(primaries, 20) << "the popups were not found";
}

// The photo view of a saved slot has one close button: the panel covers the toggle that opened it.
class PhotoView : public testing::SceneTest {};

TEST_F(PhotoView, HasOneCloseButton) {
  LoadNow("메인화면");
  engine.Tick();
  At("Canvas/NewAppPopUp")->SetActive(false);  // the news of a first start
  At("Canvas/SlotPopUp")->SetActive(true);
  At("Canvas/SlotPopUp/Card/PictureOn")->SetActive(true);
  engine.Tick();
  int photo_closers = 0;
  for (GameObject* b : KeyboardPlay::ReachableButtons(engine)) {
    EXPECT_NE(b->Path(), "Canvas/SlotPopUp/Card/PictureButton") << "the toggle shows beside the panel";
    for (auto& c : b->children())
      if (c->label && c->label->text.find("사진") != std::string::npos &&
          c->label->text.find("닫기") != std::string::npos)
        ++photo_closers;
  }
  EXPECT_EQ(photo_closers, 1);
  GameObject* close = At("Canvas/SlotPopUp/Card/PictureOn/CloseButton");
  WorldFrame f = ComputeWorldFrame(*close);
  Vec2 m = f.Min();
  GameObject* hit = engine.HitTest(f.ToCanvas({m.x + f.size.x / 2, m.y + f.size.y / 2}));
  EXPECT_TRUE(KeyboardPlay::Reachable(engine, *close)) << (hit ? hit->Path() : "nothing");
}

}  // namespace
}  // namespace lumi
