// The places of a date as data (the rows of LUMI_DATE_PLACES in date/scenes.h): what the room's
// panel offers, the wording files the date reads and the venues the album counts all follow from
// them.
#pragma once
#include <array>
#include <cstddef>
#include <string_view>

#include "date/scenes.h"

namespace lumi::date {

struct DateState;

struct PlaceInfo {
  int option;          // its button on the room's panel
  const char* flag;    // the flag of its first scene
  const char* script;  // the first scene's script: the wording names the place under it
  const char* group;   // its wording file, content/text/date/<group>.json
  bool ordinary;       // its script can make the date an ordinary one
};

// The script of a scene flag's row (the script for a man), or nullptr.
constexpr const char* ScriptOf(std::string_view flag) {
#define LUMI_DATE_SCRIPT_OF(f, script, ...) \
  if (flag == #f) return #script;
  LUMI_DATE_SCENES(LUMI_DATE_SCRIPT_OF)
#undef LUMI_DATE_SCRIPT_OF
  return nullptr;
}

inline constexpr PlaceInfo kPlaceInfo[] = {
#define LUMI_DATE_PLACE_INFO(option, flag, group, ordinary, ...) {option, #flag, ScriptOf(#flag), #group, ordinary},
    LUMI_DATE_PLACES(LUMI_DATE_PLACE_INFO)
#undef LUMI_DATE_PLACE_INFO
};
inline constexpr int kPlaceCount = static_cast<int>(std::size(kPlaceInfo));

// The row of the place an option of the room's panel leads to, or -1.
constexpr int PlaceOfOption(int option) {
  for (int i = 0; i < kPlaceCount; ++i)
    if (kPlaceInfo[i].option == option) return i;
  return -1;
}
// The option of the place whose first scene is `flag`, or -1.
constexpr int OptionOf(std::string_view flag) {
  for (const PlaceInfo& p : kPlaceInfo)
    if (flag == p.flag) return p.option;
  return -1;
}

namespace places_check {
constexpr bool Sound() {
  for (int option = 0; option < kPlaceCount; ++option) {
    int rows = 0;
    for (const PlaceInfo& p : kPlaceInfo) rows += p.option == option;
    if (rows != 1) return false;
  }
  for (const PlaceInfo& p : kPlaceInfo)
    if (!p.script) return false;
  return true;
}
static_assert(Sound(), "LUMI_DATE_PLACES: the options are 0 … n-1, one a row, and each flag is a scene's");
}  // namespace places_check

// The room's place panel: its id in saved dates and in the wording (the labels are composed of
// each place's "place.label", in the order of the options), and the seaside the partner names
// for the wish to see the sea, remembered in the same slot (style[2]).
inline constexpr std::string_view kPlacePanelScene = "MyRoomScene";
inline constexpr std::string_view kPlacePanelKey = "15.labels";
inline constexpr std::string_view kPlacePanel = "MyRoomScene/15.labels";
inline constexpr std::string_view kSeaPlacePanel = "MyRoomScene/17.seaPlace";
inline constexpr std::string_view kPlaceLabelKey = "place.label";
inline constexpr std::string_view kPlaceAlbumKey = "place.album";

// The option of the room's panel a date goes to (the seaside named for the wish counts as the
// wish), or -1 when none was chosen.
int ChosenPlace(const DateState& s);

}  // namespace lumi::date
