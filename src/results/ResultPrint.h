// The result screen "결과보기": the picture and name of one person of the tested type, the share
// message, the chance draw (after ten openings, any person of the tested sex by name), the hand-over
// to the date, and the save popups that keep a result in one of the twelve slots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/component.h"

namespace lumi {

class ResultPrint : public Component {
  LUMI_COMPONENT(ResultPrint)
 public:
  // The type code of the latest finished test (10-12 a man, 20-22 a woman); 0 until one has ended.
  static int32_t IdeaTypeImage;
  // The encoded answer list of that same test, set together with its type code; empty until a
  // test has ended. A save takes the answers from here, never from the store, so a result is
  // never saved with the answers of another test (when the store missed this test's answers).
  static std::string IdeaAnswers;

  // The chance counter in the store: openings of this screen since the last chance pick, up to 10.
  static constexpr const char* kChanceKey = "찬스뽑기";
  static constexpr int32_t kChanceReady = 10;

  Sprite IdeaImage;  // the result picture; its name is the person's name
  Image* IdeaImageNow = nullptr;
  Label* IdeaName = nullptr;
  Label* SexInfo = nullptr;
  Image* ResultSex = nullptr;
  Sprite ResultSexMan, ResultSexWoman;

  // The save popups.
  GameObject* SavePopupTop = nullptr;
  GameObject* SavePopup = nullptr;
  GameObject* SaveStart = nullptr;
  int32_t SaveSlotChice = 0;
  std::vector<Label*> SlotText;
  TextInput* inputField = nullptr;
  Label* saveInfoInput = nullptr;

  GameObject* DateStartName = nullptr;
  TextInput* NameinputField = nullptr;
  std::vector<Sprite> CuteBoyImage, SharpBoyImage, ToughBoyImage, CuteGirlImage, SharpGirlImage, SexyGirlImage;
  std::vector<GameObject*> ChancePopUp;  // [0] the counter, [1] the name entry, [2] the name list
  Label* ChanceCount = nullptr;
  TextInput* ChanceNameField = nullptr;
  Label* NameInfo = nullptr;
  Label* sex = nullptr;
  GameObject* ChanceBox = nullptr;
  bool pass = false;

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;

  void againButton();
  void ShowShareButton();
  void DateButton();
  void DateButtonStart();
  void DatecloseButton();
  void ChancePopUpButton();
  void ChancePopUpClose();
  void NameListPopUpButton();
  void NameListPopUpClose();
  void ChancePrint();

  void SaveButton();
  void SaveButtonN(int n);  // SaveButton1 … SaveButton12
  void SaveNowButton();
  void CloseButton();
  void CloseButton2();

  void imagePrint();
  void NameCheck();

  // Whether the screen shows a person: a test result or a chance pick. Without one the share,
  // save and date buttons only click.
  bool HasResult() const;

 private:
  const std::vector<Sprite>* ListOf(int32_t code) const;
  void ShowSex();
  void ShowPicture();
  void SetPulse(bool on);
};

}  // namespace lumi
