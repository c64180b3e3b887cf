// The main menu's offer of a date left unfinished: when the store holds the state of a date that
// has not reached its end buttons, a popup names the partner and the place and offers to go on
// from that beat, or to forget it. A record that cannot be read is forgotten with a notice.
#pragma once
#include "app/component.h"

namespace lumi {

class DateResume : public Component {
  LUMI_COMPONENT(DateResume)
 public:
  static constexpr const char* kTitle = "데이트를 이어서 할까요?";
  static constexpr const char* kDamagedNotice = "이어서 할 데이트 기록을 읽을 수 없어서 지웠어요";

  GameObject* Popup = nullptr;  // hidden until there is a date to offer
  Label* Title = nullptr;
  Label* Text = nullptr;  // the partner and the place

  void Describe(Describer& d) override;
  void Start() override;

  void Resume();   // the date screen at the stored beat
  void Discard();  // the record forgotten, the popup closed

 private:
  std::string stored_;  // the state offered
};

}  // namespace lumi
