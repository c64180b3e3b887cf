// The soak test: a seeded random player presses whatever is visible on every screen of the real
// game for a number of frames. Nothing may crash or report (under the sanitizer build the game
// is built with them), memory may not grow after the first minute of play, and every save slot
// the player wrote must still be readable at the end.
//
// The normal test command plays 5,000 frames; scripts/soak.sh plays 200,000 under the sanitizers.
// LUMICEL_SOAK_FRAMES and LUMICEL_SOAK_SEED choose another run; LUMICEL_SOAK_REPORT names a file
// for the figures and the memory series.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

#include "random_player.h"

namespace lumi {
namespace {

using testing::MemorySample;
using testing::PlayerReport;

constexpr int64_t kMinute = 60 * 60;  // frames of 1/60 s
// Allowed growth of resident memory after the first minute: 15 % of what the game holds by then,
// at least 8 MiB. Pictures and wording first seen later on (a date venue reached after ten
// minutes) are kept, and the allocators' pools settle: 7 % in the plain build, 8 % under the
// sanitizers over 200,000 frames, most of it in the first 30,000. A leak of a hundred bytes a
// frame passes the allowance within the long run, in either build.
long Allowance(long at_minute) { return std::max<long>(8 * 1024, at_minute * 15 / 100); }

struct MemoryFigure {
  int process = -1;
  long atMinute = 0, maxAfter = 0;
  int64_t frames = 0;
};

// The longest-lived game process: its memory at the first minute and the most after it.
MemoryFigure Memory(const std::vector<MemorySample>& samples) {
  std::map<int, int64_t> life;
  for (auto& s : samples) life[s.process] = std::max(life[s.process], s.frames);
  MemoryFigure f;
  for (auto& [p, frames] : life)
    if (f.process < 0 || frames > f.frames) f.process = p, f.frames = frames;
  bool past = false;
  for (auto& s : samples) {
    if (s.process != f.process || s.kib == 0) continue;
    if (!past && s.frames >= kMinute) {
      past = true;
      f.atMinute = s.kib;
    } else if (past) {
      f.maxAfter = std::max(f.maxAfter, s.kib);
    }
  }
  return f;
}

std::string Figures(const PlayerReport& r, const MemoryFigure& m, int slots_written, uint32_t seed) {
  std::ostringstream o;
  o << "seed " << seed << ": " << r.frames << " frames in " << static_cast<int>(r.seconds) << " s, " << r.steps
    << " steps, " << r.taps << " presses (" << r.refused << " refused), " << r.typed << " names typed, " << r.escapes
    << " back keys, " << r.adsClosed << " ads closed, " << r.restarts << " restarts, " << slots_written
    << " slots written\n";
  o << "scenes:";
  for (auto& [s, n] : r.sceneSteps) o << " " << s << "=" << n;
  o << "\nbuttons pressed: " << r.pressed.size() << ", text fields typed into: " << r.fields.size() << "\n";
  for (auto& b : r.endingButtons) o << "ends the game: " << b << "\n";
  o << "memory (process " << m.process << ", " << m.frames << " frames): " << m.atMinute << " KiB at one minute, "
    << m.maxAfter << " KiB at most after it\n";
  return o.str();
}

TEST(ReliabilitySoak, ARandomPlayerBreaksNothingLeaksNothingAndLeavesReadableSlots) {
  testing::RandomPlayer::Options o;
  o.frames = testing::EnvNumber("LUMICEL_SOAK_FRAMES", 5000);
  o.seed = static_cast<uint32_t>(testing::EnvNumber("LUMICEL_SOAK_SEED", 20240611));
  o.processFrames = kMinute + 900;  // the memory check looks at one process past its first minute
  TempDir data;
  testing::RandomPlayer player(o, data.path().string());
  PlayerReport r = player.Play();

  for (auto& f : r.faults) ADD_FAILURE() << f;

  std::vector<std::string> problems;
  auto slots = testing::ReadSlots(r.lastPrefs, problems);
  int written = 0;
  for (auto& [n, rec] : slots) {
    if (!rec) continue;
    ++written;
    for (auto& p : testing::SlotProblems(n, *rec)) problems.push_back(p);
  }
  for (auto& p : problems) ADD_FAILURE() << p;

  MemoryFigure m = Memory(r.memory);
  const std::string figures = Figures(r, m, written, o.seed);
  std::cout << figures;
  if (const char* file = std::getenv("LUMICEL_SOAK_REPORT")) {
    std::ofstream out(file);
    out << figures << "memory series (process, frames, KiB):\n";
    for (auto& s : r.memory) out << s.process << " " << s.frames << " " << s.kib << "\n";
  }

  EXPECT_GE(r.frames, o.frames);
  EXPECT_GT(r.sceneSteps.size(), 2u) << "the player never got past the first screens";
  EXPECT_GE(m.frames, o.processFrames) << "no game process lived long enough for the memory check";
  if (m.atMinute > 0) {
    EXPECT_LE(m.maxAfter, m.atMinute + Allowance(m.atMinute)) << figures;
  }
}

}  // namespace
}  // namespace lumi
