// The roles of the game's buttons, as its scene files tag and name them: the main button of a
// screen or popup (the next step), the numbered choice buttons of a choice panel, and the close
// button of a popup (what the back key presses first). Keyboard play presses them by these; the
// game's scripts that look for them use the same definitions.
#pragma once
#include <string_view>

namespace lumi {

inline constexpr std::string_view kNextStepButtonName = "NextButton";
inline constexpr std::string_view kNextStepButtonTag = "다음버튼";
inline constexpr std::string_view kChoiceButtonTag = "문제버튼";
inline constexpr std::string_view kPopupCloseButtonName = "CloseButton";
// The text box and the picture of a reading screen: a press on them goes on as the next step does.
inline constexpr std::string_view kGoOnTag = "이어읽기";

}  // namespace lumi
