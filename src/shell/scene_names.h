// The names of the game's screens, as the scene files under content/scenes/ are named: what a
// script loads or compares the active screen with.
#pragma once

namespace lumi::scene {

inline constexpr const char* kMainMenu = "메인화면";     // the main menu
inline constexpr const char* kTestIntro = "테스트설명";  // the test's explanation
inline constexpr const char* kTestRun = "테스트실행";    // the ideal-type test
inline constexpr const char* kResults = "결과보기";      // the result screen
inline constexpr const char* kDate = "데이트하기";       // the date screen
inline constexpr const char* kSeaVideo = "동영상씬";     // the sea route's video interlude

}  // namespace lumi::scene
