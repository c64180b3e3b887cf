/*
 * Checks the line protocol that drives the game: one text command goes in and one JSON answer
 * comes out, with an error key when the command is refused. The Headless fixture and the recording
 * test run commands inside the test's own process, so they can also look at the engine's state,
 * while the HeadlessProcess tests talk to a separate game process through a client. LineReader is
 * tried by itself on string streams. Commands within a test share one engine or process, so each
 * acts on what earlier ones left, and a dump uses up the scene loads it reports.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/data_dir.h"
#include "engine_fixture.h"
#include "headless/headless.h"
#include "protocol_client.h"

namespace lumi {
namespace {

using json = nlohmann::json;

// The scene offers a button wired to the ad manager, a label that is no field, a field that takes
// typing and one that does not. Hidden has no active flag of its own; its parent Form is switched
// off, so refusing it means taking the ancestors into account.
class Headless : public testing::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    Load(R"({"objects": [
      {"name": "Ads", "persistent": true, "components": [{"class": "AdMobManager", "fields": {
        "android_banner_id": "$settings.android_banner_id", "android_interstitial_id": "$settings.android_interstitial_id"}}]},
      {"name": "Canvas", "rect": {"stretch": true}, "children": [
        {"name": "Title", "label": {"text": "루미셀"}},
        {"name": "StartButton", "rect": {"size": [560, 140]}, "image": {"color": "#FF7A9C"},
         "button": {"binding": "AdMobManager.ShowInterstitialAd"}},
        {"name": "Note", "rect": {"pos": [0, -300], "size": [400, 80]}, "input": {"text": ""}},
        {"name": "Form", "active": false, "children": [{"name": "Hidden", "input": {"text": ""}}]}]}]})",
         "메인화면");
  }
};

// The cases run in order on one engine, and the checks after the loop read what that order leaves
// behind. Moving a case, or adding one that types or resizes, can change those results.
TEST_F(Headless, EveryCommandAnswersOneJsonLine) {
  struct Case {
    const char* line;
    const char* key;
  } cases[] = {{"frames 3", "ok"},
               {"frames x", "error"},
               {"frames -1", "error"},
               {"tap Nowhere", "error"},
               {"type Canvas/Title x", "error"},
               {"key", "error"},
               {"key escape", "ok"},
               {"key f12 down", "ok"},
               {"key f12 up", "ok"},
               {"net off", "ok"},
               {"net maybe", "error"},
               {"date 2020-11-18", "ok"},
               {"date 2020-13-01", "error"},
               {"screen 1080 1920", "ok"},
               {"screen a b", "error"},
               {"seed 5", "ok"},
               {"rig 1 2 x", "error"},
               {"rig 1 2", "ok"},
               {"ad close", "ok"},
               {"ad open", "error"},
               {"shot /tmp/x.png", "error"},
               {"", "error"},
               {"fly", "error"},
               {"prefs", "entries"},
               {"dump", "scene"},
               // A field that is not shown takes no typing, as a hidden button takes no tap.
               {"type Note 민지", "ok"},
               {"type Canvas/Form/Hidden 민지", "error"},
               {"type Hidden 민지", "error"},
               // Only the keys the engine knows; any case.
               {"key Return", "ok"},
               {"key shift+tab", "ok"},
               {"key 9", "ok"},
               {"key 0", "error"},
               {"key enter", "error"},
               {"key nope down", "error"},
               {"key f13 up", "error"},
               // The window's range of sizes.
               {"screen 200 4000", "ok"},
               {"screen 199 1280", "error"},
               {"screen 720 4001", "error"},
               {"screen 0 0", "error"},
               {"screen -720 1280", "error"}};
  for (const Case& c : cases) {
    json j = Run(c.line);
    EXPECT_TRUE(j.contains(c.key)) << c.line << " → " << j.dump();
  }
  // The key 9 command that follows the typing is accepted but adds nothing to the field.
  EXPECT_EQ(engine.FindPath("Canvas/Note")->input->text, "민지");
  EXPECT_EQ(engine.FindPath("Canvas/Form/Hidden")->input->text, "") << "the hidden field was left alone";
  // The last size accepted is 200 by 4000. The four after it are refused, two of them for a single
  // unit (199 and 4001), so the width still reads 200.
  EXPECT_EQ(engine.ScreenWidth(), 200) << "a refused size leaves the last one";
}

// The picture is copied to its file with every write checked: a drawing library that does not
// report a short write (as here, a stream whose errors nobody reads) cannot make a full disk
// look like success.
TEST_F(Headless, AScreenshotThatCannotBeWrittenAnswersAnError) {
  // The stream is a temporary whose state is dropped, so this returns true even when nothing could
  // be written. On /dev/full the open succeeds and the writes fail for lack of space, which leaves
  // the session to find the failure itself.
  auto unchecked = [](Engine&, const std::string& file, std::string&) {
    std::ofstream(file, std::ios::binary) << std::string(200000, 'p');
    return true;
  };
  // Claims success without making a file, so the returned true alone cannot count as proof of a
  // picture.
  auto draws_nothing = [](Engine&, const std::string&, std::string&) { return true; };
  TempDir dir;
  const std::string good = (dir.path() / "shot.png").string();
  struct Case {
    std::string file;
    ShotFunction shot;
    bool ok;
  } cases[] = {{good, unchecked, true},
               {"/dev/full", unchecked, false},
               {(dir.path() / "no/such/folder/shot.png").string(), unchecked, false},
               {dir.path().string(), unchecked, false},  // a folder
               {(dir.path() / "empty.png").string(), draws_nothing, false}};
  for (const Case& c : cases) {
    HeadlessSession shooter(engine, c.shot);
    bool quit = false;
    json j = json::parse(shooter.Execute("shot " + c.file, quit));
    EXPECT_EQ(j.contains("ok"), c.ok) << c.file << " → " << j.dump();
    if (!c.ok) {
      ASSERT_TRUE(j.contains("error")) << c.file;
      EXPECT_NE(j["error"].get<std::string>().find(c.file), std::string::npos) << "names the file";
    }
  }
  EXPECT_EQ(std::filesystem::file_size(good), 200000u);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "empty.png"));
}

// Lines are read in bounded pieces: one longer than the limit is refused whole and the next line
// is read as usual, whatever the piece boundaries.
TEST(HeadlessLines, OverlongLinesAreSkippedAndTheNextOnesRead) {
  // Inputs are sized from the reader's own piece size, so lines one short of, equal to and one
  // over a piece stay covered if the constant changes.
  const std::size_t chunk = LineReader::kChunk;
  struct Case {
    std::string input;
    // The longest length still accepted, newline not counted: with 8, 12345678 passes and
    // 123456789 is refused.
    std::size_t max;
    // An empty line counts as a line and a last line without a newline is still delivered, but a
    // newline at the very end yields no extra empty line.
    std::vector<std::string> lines;  // "!" for a line refused as too long
  } cases[] = {
      {"", 8, {}},
      {"a\n\nb", 8, {"a", "", "b"}},
      {"12345678\n123456789\nok\n", 8, {"12345678", "!", "ok"}},
      {"123456789", 8, {"!"}},
      {std::string(chunk - 1, 'x') + "\n" + std::string(chunk, 'y') + "\n" + std::string(chunk + 1, 'z') + "\nend",
       LineReader::kMaxLine,
       {std::string(chunk - 1, 'x'), std::string(chunk, 'y'), std::string(chunk + 1, 'z'), "end"}},
      {std::string(3 * chunk, 'x') + "\nok\n", 2 * chunk, {"!", "ok"}},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.input);
    LineReader reader(in, c.max);
    std::vector<std::string> got;
    std::string line;
    // Next has to clear this after a refusal, or the ok that follows a refused line would be taken
    // as refused too.
    bool too_long = false;
    while (reader.Next(line, too_long)) got.push_back(too_long ? "!" : line);
    EXPECT_EQ(got, c.lines) << c.input.substr(0, 40);
  }
}

TEST_F(Headless, TapRunsTheBindingAndDumpCarriesTheContractKeys) {
  Run("frames 40");  // the test ad loads
  json tapped = Run("tap StartButton");
  EXPECT_EQ(tapped, json({{"ok", true}}));
  json d = Run("dump");
  for (const char* k : {"scene", "frame", "objects", "sounds", "log", "urls", "shares", "ads", "loads", "ad_showing"})
    EXPECT_TRUE(d.contains(k)) << k;
  EXPECT_EQ(d["scene"], "메인화면");
  // Forty frames come from the frames command and two pass outside it, so this number shifts if
  // loading or tapping takes a different number of frames.
  EXPECT_EQ(d["frame"], 42);
  EXPECT_TRUE(d["ad_showing"].get<bool>());
  // Points into d, so d must stay alive and unchanged while the button is examined; later answers
  // go elsewhere.
  const json* button = nullptr;
  for (auto& o : d["objects"])
    if (o["path"] == "Canvas/StartButton") button = &o;
  ASSERT_NE(button, nullptr);
  for (const char* k :
       {"path", "name", "tag", "active", "text", "sprite", "enabled", "scale", "position", "color", "binding", "refs"})
    EXPECT_TRUE(button->contains(k)) << k;
  EXPECT_EQ((*button)["binding"], "AdMobManager.ShowInterstitialAd");
  // Nothing has closed the ad opened by the first tap yet, and a tap by binding is still answered
  // with ok.
  EXPECT_EQ(Run("tap @AdMobManager.ShowInterstitialAd"), json({{"ok", true}}));
  // What was recorded is reported once.
  json again = Run("dump");
  EXPECT_TRUE(again["loads"].empty());
  EXPECT_EQ(Run("ad close"), json({{"ok", true}}));
  EXPECT_FALSE(Run("dump")["ad_showing"].get<bool>());
}

// The dump's recording is the session's own: it reports what happened since the session came, and
// only once, whatever another observer of the same engine keeps.
TEST(HeadlessRecording, TheDumpReportsWhatHappenedSinceTheSessionCameOnce) {
  Engine engine(testing::TestOptions());
  // The recorder is attached before the first load and the session only after it, so their lists
  // must differ: both scenes here, the second alone in the dump.
  testing::Recorded recorded(engine);
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  ASSERT_TRUE(engine.LoadSceneFromText("처음", R"({"objects": []})", error)) << error;
  bool quit = false;
  HeadlessSession session(engine);
  ASSERT_TRUE(engine.LoadSceneFromText("다음", R"({"objects": []})", error)) << error;
  Debug::Log("세션 뒤");
  json d = json::parse(session.Execute("dump", quit));
  // One braced string builds an array of one element, whereas the nested pairs of the ok answers
  // build an object.
  EXPECT_EQ(d["loads"], json({"다음"})) << "nothing from before the session";
  EXPECT_EQ(d["log"].back(), "세션 뒤");
  EXPECT_TRUE(json::parse(session.Execute("dump", quit))["loads"].empty()) << "reported once";
  EXPECT_EQ(recorded.loads.Take().first, (std::vector<std::string>{"처음", "다음"})) << "the other observer's own";
}

// Popup stretches over the canvas, takes raycasts and comes after Under among the children, so it
// lies on top. Close is Popup's own child and stays reachable.
TEST_F(Headless, APopupBackdropTakesThePressOfTheButtonsUnderIt) {
  Load(R"({"objects": [
      {"name": "Ads", "persistent": true, "components": [{"class": "AdMobManager"}]},
      {"name": "Canvas", "rect": {"stretch": true}, "children": [
        {"name": "Under", "rect": {"size": [200, 100]}, "button": {"binding": "AdMobManager.BannerOn"}},
        {"name": "Popup", "rect": {"stretch": true}, "image": {"color": "#00000080", "raycast": true}, "children": [
          {"name": "Close", "rect": {"pos": [0, 300], "size": [200, 100]}, "button": {"binding": "AdMobManager.BannerOff"}}]}]}]})",
       "팝업");
  json covered = Run("tap Under");
  ASSERT_TRUE(covered.contains("error"));
  EXPECT_NE(covered["error"].get<std::string>().find("Canvas/Popup"), std::string::npos);
  EXPECT_EQ(Run("tap Close"), json({{"ok", true}}));
  engine.FindPath("Canvas/Popup")->SetActive(false);
  EXPECT_EQ(Run("tap Under"), json({{"ok", true}}));
}

TEST_F(Headless, RiggedValuesOutOfRangeAnswerAnError) {
  Run("rig 99");
  // The rigged 99 does not fit the range 0 to 3. This draw happens outside any command, so the
  // complaint has to wait for the next one, even a frames 1 that is valid in itself.
  engine.RandomRange(0, 3);
  json j = Run("frames 1");
  ASSERT_TRUE(j.contains("error"));
  EXPECT_NE(j["error"].get<std::string>().find("99"), std::string::npos);
}

TEST_F(Headless, PrefsListsEveryEntryWithItsType) {
  engine.prefs().SetInt("찬스뽑기", 4);
  engine.prefs().SetString("슬롯1이름", "민지");
  json p = Run("prefs");
  // The whole answer is compared, so one extra entry or a wrong type name fails; the order of the
  // keys has no influence.
  EXPECT_EQ(p, json::parse(R"({"entries": {"슬롯1이름": {"type": "string", "value": "민지"},
                                           "찬스뽑기": {"type": "int", "value": 4}}})"));
}

// A line of 64 MiB is refused in a short answer, without the game holding it, and the session
// goes on.
TEST(HeadlessProcess, AnOverlongLineIsRefusedWithoutBeingHeld) {
  testing::ProtocolClient game;
  // Reads VmHWM, the highest resident memory the process has reached, in kB. Being a peak, it
  // still shows a line that was held briefly and given back. The number follows the six characters
  // of the label; 0 means the entry was not found.
  auto peak_kb = [&] {
    long kb = 0;
    std::ifstream status("/proc/" + std::to_string(game.pid()) + "/status");
    for (std::string l; std::getline(status, l);)
      if (l.rfind("VmHWM:", 0) == 0) kb = std::strtol(l.c_str() + 6, nullptr, 10);
    return kb;
  };
  // An answered command shows that the game is up, so the peak taken next already includes its
  // start.
  ASSERT_EQ(game.Send("frames 1"), json({{"ok", true}}));
  const long before = peak_kb();
  const std::size_t big = std::size_t{64} << 20;
  json j = game.Send(std::string(big, 'x'));
  ASSERT_TRUE(j.is_object() && j.contains("error")) << j.dump().substr(0, 200);
  EXPECT_LT(j.dump().size(), 200u) << "the line is not echoed";
  EXPECT_EQ(j["error"].get<std::string>().find("xxx"), std::string::npos);
  EXPECT_GT(before, 0);
  // 64 MiB is 65536 kB; a quarter of that, 16384 kB, is the growth allowed, enough for ordinary
  // work but far below the line's size.
  EXPECT_LT(peak_kb() - before, static_cast<long>(big / 1024 / 4)) << "the game held the line";
  EXPECT_EQ(game.Send("frames 1"), json({{"ok", true}}));
  // Just under the limit is a command like any other; its answer quotes it only in part.
  j = game.Send("fly" + std::string((std::size_t{1} << 20) - 3, 'y'));
  // The command word and its padding make exactly 1048576 characters.
  ASSERT_TRUE(j.contains("error"));
  EXPECT_LT(j.dump().size(), 2000u);
  EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
  EXPECT_EQ(game.Wait(), 0);
}

TEST(HeadlessProcess, AScreenshotOnAFullDiskAnswersAnError) {
  testing::ProtocolClient game({"--render"});
  json j = game.Send("shot /dev/full");
  ASSERT_TRUE(j.contains("error")) << j.dump();
  EXPECT_NE(j["error"].get<std::string>().find("/dev/full"), std::string::npos);
  const auto file = game.dataDir() / "shot.png";
  // The same session must still be able to write a real picture after the failed one.
  EXPECT_EQ(game.Send("shot " + file.string()), json({{"ok", true}}));
  EXPECT_GT(std::filesystem::file_size(file), 1000u);
  EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
}

TEST(HeadlessProcess, APlayerSessionThroughThePipe) {
  testing::ProtocolClient game({"--seed", "3"});
  EXPECT_EQ(game.Send("frames 40"), json({{"ok", true}}));
  json d = game.Send("dump");
  EXPECT_EQ(d["scene"], "메인화면");
  // The first button a player can press (a popup may cover the others).
  bool pressed = false;
  for (auto& o : d["objects"]) {
    // A refused tap leaves pressed false and the loop tries the next active object with a binding;
    // after one success the rest are skipped, so at most one press takes effect.
    if (pressed || !o["active"].get<bool>() || !o["binding"].is_string()) continue;
    pressed = game.Send("tap " + o["path"].get<std::string>()) == json({{"ok", true}});
  }
  EXPECT_TRUE(pressed) << "the main menu has a button to press";
  d = game.Send("dump");
  EXPECT_GE(d["frame"].get<int>(), 40);
  // A scene the press opened is the one running now.
  if (!d["loads"].empty()) {
    // The earlier dump used up the loads of the start, so this list holds just what was loaded
    // since.
    EXPECT_EQ(d["scene"], d["loads"].back());
  }
  EXPECT_EQ(game.Send("quit"), json({{"ok", true}}));
  EXPECT_EQ(game.Wait(), 0);
}

}  // namespace
}  // namespace lumi
