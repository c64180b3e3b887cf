// The dialogs agree on their primary button: in every popup (a full-screen backdrop that takes
// presses) the button Enter presses is drawn in the one primary style, and no other button of the
// popup wears it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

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

}  // namespace
}  // namespace lumi
