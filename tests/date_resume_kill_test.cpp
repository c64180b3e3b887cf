// The game process killed with SIGKILL in the middle of dates: at a beat, and at a random moment
// just after a press. The next start on the same saves offers the date, and resuming it shows the
// beat the player left (or, killed during the move on, the beat before or the one after it).
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "reliability.h"

namespace lumi {
namespace {

using testing::ActiveAt;
using testing::json;
using testing::ProtocolClient;
using testing::TextAt;

constexpr const char* kPopup = "Canvas/DateResume/ResumePopUp";

// What the player sees of a beat.
std::string Screen(const json& d) {
  std::string s = TextAt(d, "Canvas/GameView/Place") + " | " + TextAt(d, "Canvas/GameView/Narration/Text") + " | " +
                  (ActiveAt(d, "Canvas/GameView/TalkBox") ? TextAt(d, "Canvas/GameView/TalkBox/Text") : "-");
  for (const char* p : {"Chice2", "Chice4", "Chice6"}) {
    const std::string panel = std::string("Canvas/GameView/Choices/") + p;
    if (!ActiveAt(d, panel)) continue;
    for (int b = 1; b <= 6; ++b) s += " [" + TextAt(d, panel + "/Button" + std::to_string(b) + "/Text") + "]";
  }
  if (const json* bg = testing::FindObject(d, "Canvas/GameView/Background"); bg && (*bg)["sprite"].is_string())
    s += " " + (*bg)["sprite"].get<std::string>();
  return s;
}

// The next input of a date by the protocol: the open panel's button (pick + i) % n, the result
// control or the next-step button.
std::string Input(const json& d, unsigned pick, int i) {
  for (auto [p, n] : {std::pair{"Chice2", 2}, {"Chice4", 4}, {"Chice6", 6}})
    if (ActiveAt(d, std::string("Canvas/GameView/Choices/") + p))
      return std::string("tap @DateManager.") + p + "/Button" + std::to_string(1 + (pick + i) % n);
  if (ActiveAt(d, "Canvas/GameView/Result")) return "tap Canvas/GameView/Result";
  return "tap Canvas/NextButton";
}

// Settles a screen: frames, a full-screen ad closed, the sea's interlude sat through.
json Settled(ProtocolClient& game) {
  json d;
  for (int k = 0; k < 20; ++k) {
    game.Send("frames 90");
    d = game.Send("dump");
    if (!d.is_object()) return d;
    if (d["ad_showing"].get<bool>())
      game.Send("ad close");
    else if (d["scene"] == "동영상씬")
      game.Send("tap Canvas/ClossButton");
    else
      return d;
  }
  return d;
}

TEST(DateResumeKill, AKilledGameOffersItsDateAndResumesItWhereItWasLeft) {
  std::mt19937 rng(static_cast<uint32_t>(testing::EnvNumber("LUMICEL_KILL_SEED", 16)));
  for (int run = 0; run < 8; ++run) {
    const bool man = run % 2 == 0;
    const unsigned pick = static_cast<unsigned>(run / 2 + rng() % 6);
    const bool atBeat = run < 6;  // else killed a random moment after a press
    SCOPED_TRACE("run " + std::to_string(run) + (man ? " man" : " woman") + " pick " + std::to_string(pick));
    TempDir dir;
    std::string before, after;
    {
      ProtocolClient game({"--seed", std::to_string(run + 1)}, dir.path().string());
      game.Send("frames 2");
      game.Send("tap @TextMove.MenuPopOff2");
      for (const std::string& line :
           {std::string("tap @ButtonManager.StartButton"),
            std::string("tap @ButtonManager.QuestionButton") + (man ? "1" : "2"), std::string("frames 1")})
        ASSERT_TRUE(testing::IsOk(game.Send(line))) << line;
      for (int k = 0; k < 9; ++k) ASSERT_TRUE(testing::IsOk(game.Send("tap @PlayTest.Chice1Button")));
      ASSERT_TRUE(testing::IsOk(game.Send("tap @PlayTest.ResultButton")));
      game.Send("ad close");
      game.Send("frames 2");
      ASSERT_TRUE(testing::IsOk(game.Send("tap @ResultPrint.DateButton")));
      ASSERT_TRUE(testing::IsOk(game.Send("type @ResultPrint.NameinputField 지수")));
      ASSERT_TRUE(testing::IsOk(game.Send("tap @ResultPrint.DateButtonStart")));
      const int beats = 3 + static_cast<int>(rng() % 70);
      json d;
      for (int i = 0; i < beats; ++i) {
        d = Settled(game);
        ASSERT_TRUE(d.is_object());
        ASSERT_EQ(d["scene"], "데이트하기");
        if (ActiveAt(d, "Canvas/GameView/EndButton")) break;
        ASSERT_TRUE(testing::IsOk(game.Send(Input(d, pick, i))));
      }
      d = Settled(game);
      ASSERT_EQ(d["scene"], "데이트하기");
      if (ActiveAt(d, "Canvas/GameView/EndButton")) continue;  // a finished date: nothing to resume
      before = Screen(d);
      if (!atBeat) {
        game.Post(Input(d, pick, beats));
        game.Post("frames " + std::to_string(rng() % 40));
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
      }
      game.Kill();
    }
    {
      // The next start on the same saves.
      ProtocolClient game({"--seed", "1"}, dir.path().string());
      game.Send("frames 2");
      json d = game.Send("dump");
      ASSERT_TRUE(ActiveAt(d, kPopup)) << "no offer after the kill, before: " << before;
      EXPECT_EQ(TextAt(d, kPopup + std::string("/Card/Title")), "데이트를 이어서 할까요?");
      ASSERT_TRUE(testing::IsOk(game.Send("tap @DateResume.Resume")));
      d = Settled(game);
      ASSERT_EQ(d["scene"], "데이트하기");
      after = Screen(d);
      if (atBeat) {
        EXPECT_EQ(after, before);
      } else if (after != before) {
        // Killed after the press had moved the date on: a later beat of the same date, which
        // plays on.
        EXPECT_TRUE(ActiveAt(d, "Canvas/NextButton") || ActiveAt(d, "Canvas/GameView/Result") ||
                    ActiveAt(d, "Canvas/GameView/Choices/Chice2") || ActiveAt(d, "Canvas/GameView/Choices/Chice4") ||
                    ActiveAt(d, "Canvas/GameView/Choices/Chice6"))
            << after;
      }
      ASSERT_TRUE(testing::IsOk(game.Send(Input(d, pick, 0))));
      d = Settled(game);
      EXPECT_EQ(d["scene"], "데이트하기");
      EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
    }
  }
}

}  // namespace
}  // namespace lumi
