// The saved-result viewer: the detail popup of one save slot on the main menu, with the tester's
// name, the nine saved statements, the person's name and picture, its share, and the way to a date
// with them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/component.h"

namespace lumi {

class LoadPoupScipt : public Component {
  LUMI_COMPONENT(LoadPoupScipt)
 public:
  // The viewer created last; cleared when it goes.
  static LoadPoupScipt*& instance();
  // The slot to show, 1 … 12, set by the slot list before the popup opens; 0 at the start.
  static int32_t& SlotType();
  // The player's own name for a date started from a slot.
  static std::string& MyName();

  // What the date screen takes from the viewer when it starts from a slot, as the viewer last
  // held it: the person's name (the text of `ImageName`), the picture shown in `Picture`, and
  // the TypeKey `pass`. Class-wide (in the engine's session), so they outlive the main menu and
  // the viewer on it.
  static std::string& ShownImageName();
  static Sprite& ShownPicture();
  static std::string& ShownPass();

  std::vector<Label*> QuestText;
  Label* QuestName = nullptr;
  Label* ImageName = nullptr;
  Image* Picture = nullptr;
  Label* ButtonName = nullptr;
  GameObject* PictureOn = nullptr;
  Label* datebutton = nullptr;
  std::vector<std::string> QuestList;
  std::string pass;  // the TypeKey of the slot shown; empty until one is shown
  GameObject* DateStartName = nullptr;
  TextInput* inputField = nullptr;

  void Describe(Describer& d) override;
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;

  void PictureButton();
  // Shares the slot's result as the result screen shares one: the message and the card.
  void ShowShareButton();
  void DateButton();
  void DateButtonStart();
  void DatecloseButton();
  void closeButton();

  void listSet();
  void PassFind(const std::string& num);
  // Shows the answer list stored under "로드문제" in the nine labels.
  void LoadScores();

 private:
  void ShowAnswers(const std::string& stored);
  void Remember();
  // The date button's caption from the scene, shown while the slot on view has no type to date.
  std::string dateless_caption_;
};

}  // namespace lumi
