// "데이트시작": a smaller, older controller of the same kind as the date screen's. It plays one
// scene, the morning in the player's room before a date (for a woman meeting her boyfriend), with
// names of its own and the sturdy partner's voice. Its animations move by fixed steps each frame,
// it plays no sounds, and it ends on a black screen without handing over to any other scene.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/component.h"
#include "date/wording.h"

namespace lumi {

class DateManager1 : public Component {
  LUMI_COMPONENT(DateManager1)
 public:
  // ---- screen parts (scene data)
  Label* BackgroundName = nullptr;
  Image* PhotoImage = nullptr;
  Image* Fade = nullptr;
  GameObject* TalkBox = nullptr;
  Label* TalkText = nullptr;
  GameObject* Chice4 = nullptr;
  std::vector<Label*> Chice4_Quest;
  Label* MainText = nullptr;
  GameObject* NextButton = nullptr;
  RectTransform* RectT = nullptr;
  RectTransform* RectPhone = nullptr;
  GameObject* RectPhoneOn = nullptr;
  // The fixed names the scene starts with (scene data; these when the scene gives none).
  std::string DefaultMyName = "지수";
  std::string DefaultYourName = "태오";

  // ---- class-wide values of this controller (not those of the date screen)
  // (in the engine's session)
  static std::string& yourName();
  static int32_t& yourType();
  static float& addX_2();  // the panel's pop, from 0.35 to 1

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;

  // ---- controls (none plays a sound)
  void NextCountButton();
  void ButtonNameCheak();
  void ChiceButton();

 private:
  friend struct DateManager1TestAccess;

  float alpha = 0;
  bool FadeOnOff = false;
  std::string myName;
  bool dateStartScene = false;
  int32_t Next = 0;
  std::optional<std::string> ButtonName;
  int32_t start = 0;
  std::vector<std::string> style;  // 0 hairstyle, 1 outfit, 2 place
  float addS = 1;
  float count = 0;

  const date::Wording* wording_ = nullptr;
  mutable date::RecentLookUps lookUps_;
  bool ready_ = false;

  void DateStartScene();
  void FadeIn();
  void FadeOut();
  void TextAni();
  // One frame of the four-button panel: captions shown, and a press on one of the first
  // `answering` buttons stores that button's label in style[slot].
  void QuestChice4(const std::vector<std::string>& captions, const std::vector<std::string>& labels, int slot,
                   std::size_t answering = 4);
  Sequence PhoneShow(float time);

  std::optional<std::string> Line(std::string_view key) const;
  // Writes the line into `out`; false, leaving `out` as it was, when there is none.
  bool LineInto(std::string& out, std::string_view key) const;
  // The labels of an entry (an empty list when there are none).
  const std::vector<std::string>& Labels(std::string_view key) const;
  void Narr(std::string_view key);
  void Talk(std::string_view key);
};

}  // namespace lumi
