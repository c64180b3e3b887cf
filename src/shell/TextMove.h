// The main menu's notice banner and its once-only popups. The banner runs from right to left and
// shows the next of three notices on each pass. At scene start, counters in the preference store
// decide whether the new-app popup opens (once per run, in the first ten runs) and whether the new
// badges go (from the 21st run on); on the promotion pause dates both are left alone. The local
// date of the run is kept as `day`, which the app-list button also reads.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/component.h"
#include "app/platform.h"

namespace lumi {

class TextMove : public Component {
  LUMI_COMPONENT(TextMove)
 public:
  // Preference keys (ints, read with default 0).
  static constexpr const char* kPopUpRunsKey = "신규광고안보기11";  // runs in which the popup was shown
  static constexpr const char* kBadgeRunsKey = "New텍스트12";       // runs counted for the badges
  static constexpr const char* kNotAgainKey = "신규광고안보기2";    // presses of "do not show again"
  // The banner's notices, in the order they pass: the menu words "banner_0" … "banner_2".
  static constexpr int kNoticeCount = 3;
  // The banner moves this many canvas units a second and comes back at kRestartX after kEndX.
  static constexpr float kSpeed = 175, kEndX = -600, kRestartX = 1500;

  // Once-per-run state: they live as long as the process.
  static bool& MatchPopUp();   // the new-app popup has been shown in this run
  static bool& MatchPopUp2();  // the badge counter has been advanced in this run
  static std::string& day();   // the local date of the latest scene start, "20201118" / "202115"

  GameObject* Text1 = nullptr;       // the banner (a text label)
  GameObject* Menupop2 = nullptr;    // the new-app popup
  std::vector<GameObject*> NewText;  // the new badges

  void Describe(Describer& d) override;
  void Start() override;
  void Update() override;

  void MenuPopOff2();
  void AginNotPopUpOff();

  // Year, month and day in decimal, one after the other without leading zeros.
  static std::string DayText(LocalDate d);
  // 18 and 19 November 2020: the promotion popups and counters rest.
  static bool IsPromotionPause(const std::string& day_text);

  int NoticeIndex() const { return count; }

 private:
  RectTransform* X1 = nullptr;
  int count = 0;
  LocalDate currentDate;
};

}  // namespace lumi
