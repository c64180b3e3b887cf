// The test screen "테스트실행": builds one ideal-type test from the statement banks, shows nine
// pairs of statements one pair at a time, counts every pick for its type, decides the result
// type after the ninth pick, and its result button stores the answers and opens "결과보기".
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/component.h"

namespace lumi {

// One statement of a bank.
struct Quest {
  std::string text;  // shown to the player, and kept in the answer list when chosen
  int32_t type = 0;  // type code: 10, 11, 12 (a man is sought), 20, 21, 22 (a woman)
  bool On = false;   // already drawn for this test
};

// The tally of one type.
struct TypeCount {
  int32_t Addcount = 0;  // chosen statements of this type
  int32_t type = 0;      // type number 1, 2 or 3
};

class PlayTest : public Component {
  LUMI_COMPONENT(PlayTest)
 public:
  // Bank sizes, and how many statements of each bank one test shows.
  static constexpr int kManBankSize = 30;
  static constexpr int kWomanBankSize = 28;
  static constexpr int kDrawn = 6;

  // true: the partner sought is a man. Set by the partner-sex buttons before the screen opens.
  static bool& Man();
  // Width of the statement panel as it pops in; an answer sets it back to 0.35.
  static float& addX();

  std::vector<TypeCount> TypeCountTest;
  Image* QuestTypeSex = nullptr;
  Sprite QuestTypeSexMan, QuestTypeSexWoman;
  Label* Quest1 = nullptr;
  Label* Quest2 = nullptr;
  Label* QuestCount = nullptr;
  int32_t count = 0;  // the pair on screen, 0..8; 99 once the ninth answer is in
  GameObject* Result = nullptr;
  Label* netOn2 = nullptr;
  GameObject* infor = nullptr;
  GameObject* MainPop = nullptr;

  // The banks and their drawn lists; only the three pairs of the sex being tested are filled.
  std::vector<Quest> CuteBoyQuest, ExamCuteBoyQuest;
  std::vector<Quest> SharpBoyQuest, ExamSharpBoyQuest;
  std::vector<Quest> ToughBoyQuest, ExamToughBoyQuest;
  std::vector<Quest> CuteGirlQuest, ExamCuteGirlQuest;
  std::vector<Quest> SharpGirlQuest, ExamSharpGirlQuest;
  std::vector<Quest> SexyGirlQuest, ExamSexyGirlQuest;

  std::vector<Quest> TatalQuest;         // the 18 statements in the order they are shown
  std::vector<std::string> stringQuest;  // the answer list: every chosen text, in answer order
  std::array<int, 3> Order{0, 1, 2};     // the order of the three types within each group of three
  RectTransform* RectT = nullptr;

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;

  // Building the test.
  void TextQustSetMan();
  void TextQustSetWoman();
  void QustMix();

  // Buttons.
  void Chice1Button();
  void Chice2Button();
  void ResultButton();
  void MainPopButton();
  void MainGoBuutton();
  void CloesBuutton();

  void ResultImage();
  void TextAni();
  void SaveScores();

 private:
  void Choose(Label* label, std::size_t entry);
  void Record(Label* label, const Quest& chosen);
  void ShowPair();
  const std::vector<Quest>& Drawn(int t) const;
};

}  // namespace lumi
