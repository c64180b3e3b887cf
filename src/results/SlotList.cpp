// The main menu's list of the twelve save slots (part of ButtonManager): each slot button shows
// its tester's name or "빈 슬롯", and a used slot opens the saved-result viewer.
#include "app/engine.h"
#include "audio/SoundManager.h"
#include "results/LoadPoupScipt.h"
#include "results/slot_keys.h"
#include "shell/ButtonManager.h"

namespace lumi {

void ButtonManager::DescribeSlotList(Describer& d) {
  d.Field("LoadPopUp", &LoadPopUp);
  d.Field("SlotPopUp", &SlotPopUp);
  d.Field("SlotText", &SlotText);
  d.Op("LoadPopUpButton", [this] { LoadPopUpButton(); });
  d.Op("LoadPopUpCloseButton", [this] { LoadPopUpCloseButton(); });
  static const char* const kOps[slots::kCount] = {"LoadSlot1", "LoadSlot2",  "LoadSlot3",  "LoadSlot4",
                                                  "LoadSlot5", "LoadSlot6",  "LoadSlot7",  "LoadSlot8",
                                                  "LoadSlot9", "LoadSlot10", "LoadSlot11", "LoadSlot12"};
  // Each lambda copies n, so the operation keeps its own slot number: index 0, LoadSlot1, calls
  // LoadSlot(1).
  for (int n = 1; n <= slots::kCount; ++n) d.Op(kOps[n - 1], [this, n] { LoadSlot(n); });
  d.Op("SlotCloseButton", [this] { SlotCloseButton(); });
}

void ButtonManager::LoadPopUpButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  // Labels are read from the store at each opening, so a save made since the last one shows. The
  // loop ends at the shorter of the label list and the slot count; index 0 takes slot 1.
  for (std::size_t i = 0; i < SlotText.size() && i < static_cast<std::size_t>(slots::kCount); ++i)
    if (SlotText[i]) SlotText[i]->text = slots::Label(static_cast<int>(i) + 1);
  if (LoadPopUp) LoadPopUp->SetActive(true);
}

void ButtonManager::LoadPopUpCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (LoadPopUp) LoadPopUp->SetActive(false);
}

void ButtonManager::LoadSlot(int n) {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  const std::size_t i = static_cast<std::size_t>(n - 1);
  // For n = 0 the index wraps to a huge unsigned value, so the size check covers both ends.
  // Whether the slot is used is judged by the text on its button, so LoadPopUpButton must have
  // filled the labels first.
  if (i >= SlotText.size() || !SlotText[i] || SlotText[i]->text == slots::kEmptyLabel) return;
  // Set before the popup is activated, so the viewer opening with it finds the number.
  LoadPoupScipt::SlotType() = n;
  if (SlotPopUp) SlotPopUp->SetActive(true);
}

void ButtonManager::SlotCloseButton() {
  SoundManager::Play(*this, &SoundManager::Button, 1);
  if (SlotPopUp) SlotPopUp->SetActive(false);
}

}  // namespace lumi
