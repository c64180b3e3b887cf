// Saving a result into a slot says so with a short notice, once; a save that is not made says
// nothing of the kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/slot_keys.h"
#include "results_fixture.h"

namespace lumi {
namespace {

class SaveNotice : public testing::ResultsTest {};

TEST_F(SaveNotice, ASavedSlotIsConfirmed) {
  OpenResult(22);
  recorded.notices.Take();
  Tap("Canvas/SaveButton");
  Tap("Canvas/SavePopupTop/SavePopup/Slot3");
  Type("Canvas/SavePopupTop/SaveStart/Input", "민지");
  EXPECT_TRUE(recorded.notices.Take().first.empty()) << "nothing is said before the save";
  Tap("Canvas/SavePopupTop/SaveStart/SaveNowButton");
  EXPECT_EQ(engine.prefs().GetString(slots::NameKey(3)), "민지");
  EXPECT_EQ(recorded.notices.Take().first, std::vector<std::string>{"저장했어요"});
  // Closing the name popup without saving says nothing.
  Tap("Canvas/SaveButton");
  Tap("Canvas/SavePopupTop/SavePopup/Slot4");
  Tap("Canvas/SavePopupTop/SaveStart/CloseButton");
  EXPECT_TRUE(recorded.notices.Take().first.empty());
}

}  // namespace
}  // namespace lumi
