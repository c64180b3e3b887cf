// Writes the date-state fuzzer's seed corpus into a directory: the stored form of a fresh state
// and of states in the middle of a date.

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "date/DateState.h"

namespace {

// True only if the file opened and took the bytes, as a failed open leaves the stream in a failed
// state that the write cannot clear.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: date_state_seeds DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  using lumi::date::DateState;
  std::vector<DateState> states(3);
  // Starts at 1, so that states[0] keeps its default values and is the fresh state.
  for (int i = 1; i < 3; ++i) {
    DateState& s = states[static_cast<std::size_t>(i)];
    s.myName = "지수";
    s.yourName = i == 1 ? "서준" : "하윤";
    s.yourType = i;
    s.Male = i == 1;
    // The sprite gets a key and nothing else, so no image has to be loaded to write the seeds.
    auto picture = std::make_shared<lumi::SpriteAsset>();
    picture->key = i == 1 ? "남_귀여움/서준" : "여_귀여움/하윤";
    s.Picture = picture;
    s.alpha = 0;
    s.FadeOnOff = true;
    (i == 1 ? s.parkScene2 : s.seaScene6) = true;
    // Gives 6 for the first filled state and 7 for the second.
    s.Next = 5 + i;
    s.ranChoice = i;
    // The slots must exist before slot 2 is written below; this also leaves the other slots as
    // empty strings.
    s.style.assign(lumi::date::kStyleSlots, "");
    s.style[2] = i == 1 ? "놀이공원" : "해운대";
    s.chosen[2] = {"MyRoomScene/15.labels", static_cast<std::int8_t>(i == 1 ? 1 : lumi::date::kSeaPlace)};
    s.playOn = {true, false, true, false};
    s.playCount = 2;
    // Fixed seeds, 43 and 44, keep the generator's start the same from run to run.
    s.rng.Seed(42u + static_cast<unsigned>(i), 7);
    s.screen.place = s.style[2];
    s.screen.background = static_cast<std::int16_t>(i == 1 ? 4 : 25);
    s.screen.photo = lumi::date::DateScreen::kPartnerPicture;
    s.screen.narration = "오늘 정말 즐거웠어~";
    s.screen.panel = 2;
    s.screen.captions = {"응!", "글쎄..."};
    // The flags are joined as bits, marking the main photo and the main text together.
    s.screen.shown = lumi::date::DateScreen::kMainPhoto | lumi::date::DateScreen::kMainText;
    s.screen.music = 1;
  }
  int n = 0;
  for (const DateState& s : states) {
    // The files are state0, state1 and state2, in the order of the vector. The first failure ends
    // the run and leaves the files already written.
    if (!Write(dir + "/state" + std::to_string(n++), lumi::date::EncodeState(s))) {
      std::cerr << "date_state_seeds: cannot write into " << dir << "\n";
      return 1;
    }
  }
  return 0;
}
