// The terminal front-end: what it lists of a screen, and the game played through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>

#include <pty.h>
#include <sys/ioctl.h>
#include "app/ad_sdk.h"
#include "app/data_dir.h"
#include "date/DateManager.h"
#include "date/speaker_lines.h"
#include "date/wording.h"
#include "engine_fixture.h"
#include "shell/TextMove.h"
#include "tui/tui.h"

namespace lumi {
namespace {

// Wraps `children`, one or more JSON objects separated by commas, into a whole scene. The Buttons
// object comes with it so that bindings such as "ButtonManager.MainMove" have their component in
// the scene.
std::string Canvas(const std::string& children) {
  return R"({"objects": [{"name": "Canvas", "rect": {"stretch": true},
    "components": [{"class": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}],
    "children": [{"name": "Buttons", "components": [{"class": "ButtonManager"}]}, )" +
         children + "]}]}";
}

class Terminal : public testing::EngineTest {};
// The tests that use LoadNow, Tap and Active are on this fixture; the others build a small scene
// with Load or call the engine directly.
class TerminalScene : public testing::SceneTest {};

TEST_F(Terminal, ListsTextsInReadingOrderWithMarkersAndNumbersFieldsThenButtons) {
  // The data lists the objects out of reading order, Bottom first, so the expected order can come
  // only from their positions, where a larger y is higher. Hidden, Faded and Off are there to be
  // left out: one is inactive, one has alpha 0, one is not interactable.
  Load(Canvas(R"(
    {"name": "Bottom", "rect": {"pos": [0, -400], "size": [600, 60]}, "label": {"text": "아래"}},
    {"name": "Right", "rect": {"pos": [200, 400], "size": [200, 60]}, "label": {"text": "오른쪽"}},
    {"name": "Left", "rect": {"pos": [-200, 405], "size": [200, 60]}, "label": {"text": "왼쪽"}},
    {"name": "MainText", "rect": {"pos": [0, -200], "size": [600, 100]}, "label": {"text": "방 안이 조용하다.\n창밖에 비가 온다."}},
    {"name": "Bubble", "rect": {"pos": [0, 0], "size": [600, 100]}, "children": [
      {"name": "TalkText", "rect": {"stretch": true}, "label": {"text": "안녕!"}}]},
    {"name": "Hidden", "active": false, "rect": {"size": [100, 100]}, "label": {"text": "숨은 글"}},
    {"name": "Faded", "rect": {"pos": [0, 100], "size": [100, 40]}, "label": {"text": "투명", "color": "#00000000"}},
    {"name": "Go", "rect": {"pos": [0, -500], "size": [300, 100]}, "image": {"color": "#FF7A9C"},
     "button": {"binding": "ButtonManager.MainMove"},
     "children": [{"name": "Text", "rect": {"stretch": true}, "label": {"text": "메인으로"}}]},
    {"name": "Off", "rect": {"pos": [250, -500], "size": [80, 80]}, "image": {"color": "#FF7A9C"},
     "button": {"binding": "ButtonManager.MainMove", "interactable": false},
     "children": [{"name": "Text", "rect": {"stretch": true}, "label": {"text": "▼"}}]},
    {"name": "Name", "rect": {"pos": [0, -300], "size": [400, 80]}, "image": {"color": "#FFFFFF"},
     "input": {"placeholder": "이름을 적어 주세요", "limit": 10}}
  )"),
       "장면");
  // The name becomes the mark before the bubble's words; with no name the mark is "[상대]", as the
  // next test shows. HandOver() does not belong to this engine, so the name is cleared right after
  // the read and does not reach other tests.
  DateManager::HandOver().yourName = "민준";
  TerminalScreen s = ReadScreen(engine);
  DateManager::HandOver().yourName.clear();
  EXPECT_EQ(s.scene, "장면");
  std::vector<std::string> expected = {"왼쪽", "오른쪽", "[민준] 안녕!",
                                       std::string(kNarrationMarker) + "방 안이 조용하다.\n창밖에 비가 온다.", "아래"};
  // An exact comparison: captions, the placeholder and the "▼" of the disabled button must not
  // turn up among the texts.
  EXPECT_EQ(s.texts, expected);
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_TRUE(s.entries[0].field);
  // The parentheses tell a placeholder from typed text, which is shown bare.
  EXPECT_EQ(s.entries[0].text, "(이름을 적어 주세요)");
  EXPECT_FALSE(s.entries[1].field);
  EXPECT_EQ(s.entries[1].text, "메인으로");
  std::string screen = s.Format();
  EXPECT_NE(screen.find("[1] 입력칸: (이름을 적어 주세요)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[2] 메인으로"), std::string::npos) << screen;
  // Thirteen spaces: two of indent, ten columns for "[나레이션]" (four syllables of two columns and
  // the brackets) and one space.
  EXPECT_NE(screen.find("\n             창밖에 비가 온다."), std::string::npos)
      << "continued lines hang under the text after the mark\n"
      << screen;
}

// The bubble stands above the narration and is read first, unless the narration holds the answer
// just chosen (the player's words before the reply) or only the bubble is new.
TEST_F(Terminal, TheNarrationAndTheBubbleAreReadInTheOrderOfTheTalk) {
  Load(Canvas(R"(
    {"name": "Bubble", "rect": {"pos": [0, 200], "size": [600, 100]}, "children": [
      {"name": "TalkText", "rect": {"stretch": true}, "label": {"text": "로맨스 좋지~"}}]},
    {"name": "MainText", "rect": {"pos": [0, -200], "size": [600, 100]}, "label": {"text": "로맨스영화 보고 싶어~!"}},
    {"name": "Go", "rect": {"pos": [0, -420], "size": [300, 100]}, "image": {"color": "#FF7A9C"},
     "button": {"binding": "ButtonManager.MainMove"}, "children": [{"name": "Text", "label": {"text": "가기"}}]},
    {"name": "Badge", "rect": {"pos": [120, -420], "size": [60, 30]}, "label": {"text": "NEW"}}
  )"));
  // Reduces each text to its mark, "[상대] 로맨스 좋지~" to "[상대]", so that only the order is compared. A
  // text without ']' adds nothing, since npos + 1 is 0.
  auto order = [](const TerminalScreen& s) {
    std::string o;
    for (auto& t : s.texts) o += t.substr(0, t.find(']') + 1);
    return o;
  };
  // With no earlier screen and no answer given, position alone decides, and the bubble is higher.
  TerminalScreen plain = ReadScreen(engine);
  EXPECT_EQ(order(plain), "[상대][나레이션]");
  // The answer is only a part of the narration, "로맨스영화 보고 싶어~!"; holding it is enough to make the
  // narration the player's own words.
  EXPECT_EQ(order(ReadScreen(engine, nullptr, "로맨스영화")), "[나레이션][상대]") << "the answer, then the reply";
  // This copy differs from the scene only in its bubble, so to the next read the narration has
  // stayed and the bubble is new.
  TerminalScreen before = plain;
  before.talk = "그 전의 말";
  TerminalScreen next = ReadScreen(engine, &before);
  EXPECT_EQ(order(next), "[나레이션][상대]") << "what stayed, then what is new";
  // When neither text has changed, the order comes from the earlier screen; taken from the
  // positions again, the two would swap on a mere redraw.
  EXPECT_EQ(order(ReadScreen(engine, &next)), "[나레이션][상대]") << "and it stays so while nothing changes";
  EXPECT_EQ(order(ReadScreen(engine, &plain)), "[상대][나레이션]");
  // Here the narration is the new text and holds the answer, as above, but the bubble is unchanged
  // from the earlier screen, and that outweighs the answer.
  TerminalScreen asked = plain;
  asked.narration = "어떤 영화를 볼까?";
  EXPECT_EQ(order(ReadScreen(engine, &asked, "로맨스영화")), "[상대][나레이션]")
      << "the bubble's question stayed: it comes before the answer";
  ASSERT_EQ(plain.entries.size(), 1u);
  EXPECT_EQ(plain.entries[0].text, "가기 NEW") << "a badge over a button belongs to its caption";
  EXPECT_EQ(plain.texts.size(), 2u);
}

// A number drawn large between its words reads as the phrase it is on the screen; texts apart in
// one row, or in rows of their own, stay lines of their own.
TEST_F(Terminal, TextsTouchingInARowReadAsOnePhrase) {
  // Across the row, Now ends at x = -95, Count runs from -90 to 30 and Unit starts at 30: gaps of
  // 5 and 0, so they join with spaces. Far starts at 350, 160 beyond Unit's end at 190, and stays
  // apart. Lines and Beside touch at -170, yet a text of two lines is not joined to its neighbour.
  Load(Canvas(R"(
    {"name": "Now", "rect": {"pos": [-170, 0], "size": [150, 60]}, "label": {"text": "지금까지"}},
    {"name": "Count", "rect": {"pos": [-30, 0], "size": [120, 110]}, "label": {"text": "3", "size": 80}},
    {"name": "Unit", "rect": {"pos": [110, 0], "size": [160, 60]}, "label": {"text": "/ 10 번"}},
    {"name": "Far", "rect": {"pos": [400, 0], "size": [100, 60]}, "label": {"text": "끝"}},
    {"name": "Below", "rect": {"pos": [-170, -70], "size": [150, 60]}, "label": {"text": "아래"}},
    {"name": "Lines", "rect": {"pos": [-270, -200], "size": [200, 120]}, "label": {"text": "두 줄\n글"}},
    {"name": "Beside", "rect": {"pos": [-70, -200], "size": [200, 120]}, "label": {"text": "옆"}}
  )"));
  EXPECT_EQ(ReadScreen(engine).texts,
            (std::vector<std::string>{"지금까지 3 / 10 번", "끝", "아래", "두 줄\n글", "옆"}));
}

TEST_F(Terminal, APopupHidesWhatIsBehindItAndAnAdTakesTheScreen) {
  // The popup's stretched image takes the touches (`raycast`), so Title and Go are out of reach
  // although its half-clear colour lets them be seen. Title lies outside the card and must still
  // be left out.
  Load(Canvas(R"(
    {"name": "Title", "rect": {"pos": [0, 300], "size": [600, 80]}, "label": {"text": "제목"}},
    {"name": "Go", "rect": {"pos": [0, 100], "size": [300, 100]}, "image": {"color": "#FF7A9C"},
     "button": {"binding": "ButtonManager.MainMove"}, "children": [{"name": "Text", "label": {"text": "가기"}}]},
    {"name": "Popup", "rect": {"stretch": true}, "image": {"color": "#00000080", "raycast": true}, "children": [
      {"name": "Card", "rect": {"size": [600, 400]}, "image": {"color": "#FFFFFF"}, "children": [
        {"name": "Text", "rect": {"pos": [0, 100], "size": [500, 80]}, "label": {"text": "팝업 내용"}},
        {"name": "Close", "rect": {"pos": [0, -100], "size": [200, 80]}, "image": {"color": "#8CC8FF"},
         "button": {"binding": "ButtonManager.MainMove"}, "children": [{"name": "Text", "label": {"text": "닫기"}}]}]}]}
  )"));
  TerminalScreen s = ReadScreen(engine);
  EXPECT_EQ(s.texts, std::vector<std::string>{"팝업 내용"});
  ASSERT_EQ(s.entries.size(), 1u);
  EXPECT_EQ(s.entries[0].text, "닫기");

  auto ad = engine.ads().CreateInterstitial("unit");
  ad->LoadAd({});
  // The ad loads while frames pass, so these come between LoadAd and Show.
  Frames(40);
  ad->Show();
  s = ReadScreen(engine);
  ASSERT_EQ(s.entries.size(), 1u);
  // The close control belongs to the ad and not to the scene, so its entry has no object; code
  // that uses an entry's object has to allow for null.
  EXPECT_EQ(s.entries[0].object, nullptr) << "only the ad's close control";
}

TEST_F(Terminal, EveryTextHasItsControlCharactersEscaped) {
  Load(Canvas(R"({"name": "T", "rect": {"size": [600, 80]}, "label": {"text": "\u001b[2J빨강\u0007"}},
    {"name": "F", "rect": {"pos": [0, -200], "size": [400, 80]}, "input": {"placeholder": "x"}})"),
       "장면\u001b]0;title\u0007");
  engine.FindPath("Canvas/F")->input->text = "이름\x1b[31m";  // as if it got past the field's cleaning
  std::string screen = ReadScreen(engine).Format();
  EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\x07'), std::string::npos) << screen;
  // The doubled backslash makes this the four visible characters \x1b, the form in which the
  // escape is printed.
  EXPECT_NE(screen.find("\\x1b[2J빨강\\x07"), std::string::npos) << screen;
  EXPECT_NE(screen.find("이름\\x1b[31m"), std::string::npos) << screen;
}

// The whole loop in this process, fed from a stream: a field filled, then a button pressed.
TEST_F(Terminal, NumbersFillFieldsAndPressButtons) {
  Load(Canvas(R"(
    {"name": "Name", "rect": {"pos": [0, 200], "size": [400, 80]}, "input": {"placeholder": "이름", "limit": 4}},
    {"name": "Go", "rect": {"pos": [0, -100], "size": [300, 100]}, "image": {"color": "#FF7A9C"},
     "button": {"binding": "ButtonManager.MainMove"}, "children": [{"name": "Text", "label": {"text": "메인으로"}}]}
  )"));
  GameObject* name = engine.FindPath("Canvas/Name");
  // Line by line: Enter, with no next-step button to press; six letters for a field that holds
  // four; text for a button; a number not on the screen; words that are no command; Enter again;
  // then the button itself. Each refused line has a reply of its own below, and none of them stops
  // the loop.
  std::istringstream in("\n1 가나다라마바\n2 잘못\n9\n아무말\n\n2\n");
  std::ostringstream out;
  // The stream ends after the press, and the end of the input ends the loop with 0, without a "q".
  EXPECT_EQ(RunTerminal(engine, in, out), 0);
  std::string text = out.str();
  EXPECT_EQ(engine.SceneName(), "메인화면") << text;
  EXPECT_NE(text.find("[1] 입력칸: 가나다라"), std::string::npos) << "filled within its limit\n" << text;
  EXPECT_NE(text.find("버튼이에요"), std::string::npos) << text;
  EXPECT_NE(text.find("그런 번호는 없어요: 9"), std::string::npos) << text;
  EXPECT_NE(text.find("알 수 없는 입력"), std::string::npos) << text;
  EXPECT_NE(text.find("──── 메인화면 ────"), std::string::npos) << text;
  (void)name;
}

// The prompt comes again under a screen that stays: after a notice printed under it (the share
// message the player copies by hand) and after a press that changes nothing (an empty slot).
TEST_F(TerminalScene, TheScreenIsPromptedAgainAfterANoticeOrAPressThatChangesNothing) {
  struct Case {
    const char* what;
    std::string scene;  // a packaged scene, else a share button alone
    const char* lines;
    const char* last;  // the last thing printed before the command that changes nothing on screen
    int prompts;       // after it
  } cases[] = {
      {"a notice", "", "1\n", "[알림] ", 1},
      {"an empty slot", "메인화면", "b\n2\n1\n", "] 1 빈 슬롯", 2},  // its screen's prompt, then one more
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.scene.empty())
      Load(Canvas(R"({"name": "Share", "rect": {"pos": [0, -100], "size": [300, 100]}, "image": {"color": "#FF7A9C"},
        "button": {"binding": "ButtonManager.OnShareButton"}, "children": [{"name": "Text", "label": {"text": "공유"}}]})"));
    else
      LoadNow(c.scene);
    Frames(120);  // the banner is in (its coming would print the screen again)
    std::istringstream in(c.lines);
    std::ostringstream out;
    EXPECT_EQ(RunTerminal(engine, in, out), 0);
    std::string text = out.str();
    // The last occurrence of each is taken, so screens printed earlier in the run do not count.
    std::size_t at = text.rfind(c.last), end = text.rfind("안녕히 가세요");
    ASSERT_NE(at, std::string::npos) << text;
    // From the last thing printed up to the farewell, which is cut off so that only the prompts of
    // the staying screen are left to count.
    std::string after = text.substr(at, end - at);
    int prompts = 0;
    for (std::size_t p = after.find("> "); p != std::string::npos; p = after.find("> ", p + 2)) ++prompts;
    // In the slot case b closes the popup, 2 opens the slot list and 1 presses the empty slot: the
    // list's own prompt and the one after the press make 2. The notice is itself printed after the
    // press, so only 1 follows it.
    EXPECT_EQ(prompts, c.prompts) << after;
    EXPECT_EQ(after.find("────"), std::string::npos) << "the same screen, not printed again\n" << after;
  }
}

// The game binary in the terminal, driven through pipes.
class Process {
 public:
  // On a pseudo-terminal of `columns` columns (0: on pipes).
  Process(std::vector<std::string> args, bool keep_display = true, int columns = 0) {
    // A pseudo-terminal carries both directions and the child's standard error on one descriptor.
    // err_ stays -1 here and everything the child prints lands in out_.
    if (columns > 0) {
      winsize ws{};
      // The child learns its width from this size, so it has to be set when the terminal is made,
      // before the game starts.
      ws.ws_col = static_cast<unsigned short>(columns);
      ws.ws_row = 50;
      int master = -1;
      pid_ = forkpty(&master, nullptr, nullptr, &ws);
      if (pid_ == 0) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run and print twice; 127 is the shell's
        // code for a command that could not be run.
        _exit(127);
      }
      to_ = master;
      // A second descriptor for the same terminal, so that to_ and from_ are each closed once and
      // the output can still be read after Wait() closes to_.
      from_ = dup(master);
      return;
    }
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      // The standard streams are copies by now. If the child kept in[1], it would hold its own
      // input open and never see its end.
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      // Done after the fork, so the test process keeps its display variables for the tests that
      // follow.
      if (!keep_display) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    // The parent gives up the child's ends; while it held out[1] or err[1], the reads in Wait()
    // would never come to an end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    to_ = in[1];
    from_ = out[0];
    err_ = err[0];
  }
  ~Process() {
    for (int fd : {to_, from_, err_})
      if (fd >= 0) close(fd);
    // After Wait() the process number is free and may belong to another process, so no signal is
    // sent then. A child still running, as when an assertion ended the test early, is killed and
    // reaped.
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Reads whatever comes within `seconds`.
  void ReadFor(double seconds) {
    // One fixed deadline with the remaining time given to each poll, so a game that keeps printing
    // cannot stretch the wait. The text is added to out_ but mark_ does not move, so a later
    // ReadUntil can still find it.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (true) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return;
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return;
      char buf[4096];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return;
      out_.append(buf, static_cast<std::size_t>(n));
    }
  }
  std::size_t mark() const { return mark_; }
  // Sends the text as it is, so several lines can go at once; Send() adds the newline that stands
  // for Enter. Both require the whole text to go in a single write.
  void SendRaw(const std::string& text) {
    ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void Send(const std::string& line) {
    std::string l = line + "\n";
    ASSERT_EQ(write(to_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }
  // Reads standard output until `what` appears after what was read before (or the time is up).
  bool ReadUntil(const std::string& what, int seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // What was read earlier but lies after mark_ is searched first, so text that has already
    // arrived is found without waiting.
    while (out_.find(what, mark_) == std::string::npos) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{from_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) return false;
      char buf[4096];
      ssize_t n = read(from_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<std::size_t>(n));
    }
    // The mark moves just past the match. ReadUntil("> ") after a ReadUntil of a heading therefore
    // finds the prompt under that heading and not an older one. When the wait fails, the mark
    // stays.
    mark_ = out_.find(what, mark_) + what.size();
    return true;
  }
  int Wait() {
    // Closing the pipe gives the child the end of its input, so one that is still reading commands
    // can finish. The -1 keeps the destructor from closing a descriptor number that may have been
    // given out again.
    close(to_);
    to_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    char buf[4096];
    ssize_t n;
    while (err_ >= 0 && (n = read(err_, buf, sizeof buf)) > 0) err_text_.append(buf, static_cast<std::size_t>(n));
    while ((n = read(from_, buf, sizeof buf)) > 0) out_.append(buf, static_cast<std::size_t>(n));
    // A child ended by a signal gives -1, so it cannot pass for an exit with 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& out() const { return out_; }
  // Filled only by Wait(), and only on pipes; empty before that.
  const std::string& err() const { return err_text_; }
  // The number the last printed screen gives a caption.
  std::string NumberOf(const std::string& caption) const {
    // The start of the last screen's heading; a caption found before it belongs to an older screen
    // and gives "".
    std::size_t screen = out_.rfind("──── ");
    // A caption may be followed by the Enter mark, so both forms are searched and the later one
    // taken. npos + 1 wraps to 0, so a form that is missing loses to one that is found, and with
    // both missing the final - 1 gives npos again.
    std::size_t at = std::max(out_.rfind("] " + caption + "\n") + 1, out_.rfind("] " + caption + " (Enter)\n") + 1) - 1;
    if (at == std::string::npos || screen == std::string::npos || at < screen) return "";
    // `at` is the ']' of the entry, so for "[3] 닫기" the text between the brackets is "3".
    std::size_t open = out_.rfind('[', at);
    return out_.substr(open + 1, at - open - 1);
  }

 private:
  pid_t pid_ = -1;
  // -1 stands for a descriptor that is not open; the destructor skips it.
  int to_ = -1, from_ = -1, err_ = -1;
  bool waited_ = false;
  std::string out_, err_text_;
  // Offset in out_ just past the last match of ReadUntil, where its next search starts.
  std::size_t mark_ = 0;
};

TEST(TerminalProcess, PlaysThroughAPipe) {
  // An empty data directory makes this a first run whatever the machine has stored, which is why
  // the popup is expected below.
  TempDir dir;
  Process game({LUMICEL_EXE, "--tui", "--data-dir", dir.path().string()});
  ASSERT_TRUE(game.ReadUntil("──── 메인화면 ────")) << game.out();
  // The prompt comes after the whole screen. Asking NumberOf right after the heading could miss
  // entries that have not arrived yet.
  ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
  // A first run opens the new-app popup over the menu.
  std::string close = game.NumberOf("닫기");
  // An empty string means that the last screen has no such caption, and sending it would be a bare
  // Enter.
  ASSERT_FALSE(close.empty()) << game.out();
  game.Send(close);
  ASSERT_TRUE(game.ReadUntil("] 저장된 결과 보기")) << game.out();
  ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
  EXPECT_NE(game.out().find("루미셀"), std::string::npos) << game.out();
  std::string load = game.NumberOf("저장된 결과 보기");
  ASSERT_FALSE(load.empty()) << game.out();
  game.Send(load);
  ASSERT_TRUE(game.ReadUntil("저장된 결과")) << game.out();
  ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
  EXPECT_FALSE(game.NumberOf("1 빈 슬롯").empty()) << "the slot list is open\n" << game.out();
  EXPECT_TRUE(game.NumberOf("시작하기").empty()) << "the start button is behind the popup";
  game.Send("q");
  EXPECT_EQ(game.Wait(), 0);
  EXPECT_NE(game.out().find("안녕히 가세요"), std::string::npos);
}

TEST(TerminalProcess, WithoutADisplayTheGameStartsInTheTerminal) {
  TempDir dir;
  // Without --tui and with the display variables removed, the game has to choose the terminal by
  // itself.
  Process game({LUMICEL_EXE, "--data-dir", dir.path().string()}, false);
  ASSERT_TRUE(game.ReadUntil("──── 메인화면 ────")) << game.out();
  game.Send("q");
  EXPECT_EQ(game.Wait(), 0);
  EXPECT_NE(game.err().find("터미널에서 시작합니다"), std::string::npos) << game.err();
  EXPECT_EQ(std::count(game.err().begin(), game.err().end(), '\n'), 1) << "a one-line notice\n" << game.err();
}

// Every line of terminal output, carriage returns dropped.
std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    // A terminal device turns each "\n" into "\r\n"; the carriage return is not part of the line's
    // text.
    if (c == '\r') continue;
    if (c == '\n')
      lines.push_back(std::move(line)), line.clear();
    else
      line += c;
  }
  // The last line has no newline, as with a prompt waiting for input, and is kept so that its
  // width is checked as well.
  lines.push_back(line);
  return lines;
}

TEST(TerminalText, WidthsAndWrappingBetweenWordsWithAHangingIndent) {
  // Widths are terminal columns, not bytes or characters: a Hangul syllable takes two and a
  // combining mark none, so "가a나" is 5 and an e with its accent is 1.
  struct W {
    const char* text;
    int width;
  } widths[] = {{"abc", 3}, {"한글", 4}, {"가a나", 5}, {"♥", 1}, {"ｗ", 2}, {"e\u0301", 1}, {"", 0}};
  for (auto& w : widths) EXPECT_EQ(DisplayWidth(w.text), w.width) << w.text;

  const std::string text =
      "오랜만에 바다 보니까 기분 완전 좋다~! 모래사장에 우리 둘 이름 크게 써 보고 싶었어! "
      "잠깐만 기다려 봐~ 이름을 이렇게 쓰고... 짜잔~ 완성!";
  for (int width : {40, 60, 100}) {
    SCOPED_TRACE(width);
    // Both heads are 9 columns wide, so the lines after the first hang under the words. In bytes
    // they differ, 11 and 9, which is why the body is cut by the head's own size.
    std::vector<std::string> lines = Wrap(text, width, "  [민준] ", "         ");
    ASSERT_GE(lines.size(), width == 100 ? 2u : 3u);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(DisplayWidth(lines[i]), width) << lines[i];
      std::string_view head = i == 0 ? "  [민준] " : "         ";
      ASSERT_EQ(lines[i].rfind(head, 0), 0u) << lines[i];
      std::string body = lines[i].substr(head.size());
      EXPECT_NE(body.front(), ' ') << "no space starts a line";
      if (i + 1 < lines.size()) {
        // The first word of the next line, after the 9 spaces of its head. If that line is a
        // single word, find gives npos and substr stops at the end.
        std::string next_word = lines[i + 1].substr(9, lines[i + 1].find(' ', 9) - 9);
        EXPECT_GT(DisplayWidth(lines[i]) + 1 + DisplayWidth(next_word), width)
            << "a line is filled before the next starts";
      }
      // The break took the place of one space, so one is put back; equality with the text then
      // shows that no word was lost or split.
      joined += (i ? " " : "") + body;
    }
    EXPECT_EQ(joined, text) << "lines break only between words";
  }
  // A line of the text starts a new line; a long address stays whole; a long Korean word breaks.
  EXPECT_EQ(Wrap("하나\n둘", 40, "- ", "  "), (std::vector<std::string>{"- 하나", "  둘"}));
  // The address is wider than the 40 columns. It goes to a line of its own and runs over the
  // limit, because a broken one could not be copied.
  std::string url = "https://apps.example.kr/store/apps/details?id=kr.lumicel.idealtype";
  EXPECT_EQ(Wrap("주소: " + url, 40, "", "  "), (std::vector<std::string>{"주소:", "  " + url}));
  std::vector<std::string> broken =
      Wrap(std::string(30, 'x') + " " + "가나다라마바사아자차카타파하가나다라마바사", 40, "", "");
  ASSERT_EQ(broken.size(), 2u) << "the long word fills the line it starts on";
  // 30 + 1 + 4 × 2 = 39; a fifth syllable would need column 41.
  EXPECT_EQ(DisplayWidth(broken[0]), 39) << "x*30, a space and four letters";
}

TEST(TerminalText, TheHintFitsFortyColumnsAndSaysWhatEnterAndBackDo) {
  for (bool next : {false, true})
    for (bool popup : {false, true}) {
      TerminalScreen s;
      // The hint depends on the captions and flags, so entries without an object will do.
      s.entries.push_back({nullptr, false, "처음으로"});
      s.entries.push_back({nullptr, false, "▶ 다음", next});
      s.popup = popup;
      std::string hint = s.Hint(40);
      SCOPED_TRACE(hint);
      ASSERT_EQ(std::count(hint.begin(), hint.end(), '\n'), 1) << "one line";
      // The closing newline is left out before measuring.
      EXPECT_LE(DisplayWidth(hint.substr(0, hint.size() - 1)), 40);
      // Checked both ways: Enter is offered when an entry has `next` set and not mentioned when
      // none has.
      EXPECT_EQ(hint.find("Enter 다음") != std::string::npos, next);
      EXPECT_NE(hint.find(popup ? "b 닫기" : "b 나가기"), std::string::npos);
      EXPECT_NE(hint.find("q 끝"), std::string::npos);
    }
  TerminalScreen field;
  field.entries.push_back({nullptr, true, "(이름)"});
  field.entries.push_back({nullptr, false, "저장", true});
  field.popup = true;
  // With a field on the screen the hint may take more than one line, so each is measured by
  // itself.
  for (auto& line : OutputLines(field.Hint(40))) EXPECT_LE(DisplayWidth(line), 40) << line;
  EXPECT_NE(field.Hint(40).find("번호 글 적기"), std::string::npos);
}

// Every button of every screen has a caption of its own from the scene data: the texts it holds,
// or its `caption`; none is shown by its object name.
TEST_F(Terminal, EveryButtonOfEveryScreenHasACaption) {
  int buttons = 0;
  for (const std::string& name : testing::SceneNames()) {
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow(name, error)) << error;
    engine.ForEachObject([&](GameObject& o) {
      if (!o.button) return;
      ++buttons;
      std::string texts;
      // A std::function, because the lambda calls itself by name.
      std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        if (g.label) texts += g.label->text;
        for (auto& c : g.children())
          if (!c->button) walk(*c);
      };
      // The texts of a button nested in another are skipped on the way down, since they caption
      // that inner button and would hide a missing caption on the outer one.
      walk(o);
      EXPECT_FALSE(texts.empty() && o.button->caption.empty()) << name << ": " << o.Path() << " has no caption";
    });
  }
  // Keeps the test from passing when the scenes, or the buttons in them, were not visited at all.
  EXPECT_GT(buttons, 100);
}

TEST_F(Terminal, TheDateScreenCallsItsButtonsByTheirCaptions) {
  std::string error;
  ASSERT_TRUE(engine.LoadSceneNow("데이트하기", error)) << error;
  // No frames of the date are played here, so the button is switched on by hand.
  engine.FindPath("Canvas/NextButton")->SetActive(true);
  TerminalScreen s = ReadScreen(engine);
  std::vector<std::string> captions;
  for (auto& e : s.entries) captions.push_back(e.text);
  for (const char* c : {"처음으로", "대화 기록", "▶ 다음"})
    EXPECT_NE(std::find(captions.begin(), captions.end(), c), captions.end()) << c;
  // The caption and the flag must be on the same entry: the arrow in the caption alone would not
  // make Enter press it.
  EXPECT_TRUE(std::any_of(s.entries.begin(), s.entries.end(), [](auto& e) { return e.next && e.text == "▶ 다음"; }));
  EXPECT_NE(s.Format(60).find("] ▶ 다음 (Enter)"), std::string::npos) << s.Format(60);
}

// The settings popup's "자동 진행" stands beside its three pace buttons: it is read right before
// them, not among the texts above every switch. The date's place by its corner buttons stays a text.
TEST_F(TerminalScene, AHeadingBesideItsButtonsIsReadRightBeforeThem) {
  LoadNow("메인화면");
  Frames(1);
  // The popup depends on whether this counts as a first run, so it is closed only if it is there.
  if (Active("Canvas/NewAppPopUp")) Tap("Canvas/NewAppPopUp/Card/CloseButton");
  Tap("Canvas/SettingButton");
  Frames(30);
  TerminalScreen s = ReadScreen(engine);
  EXPECT_EQ(s.texts, std::vector<std::string>{"설정"});
  std::vector<std::string> captions;
  // Joins a heading to its button as "자동 진행 | 느리게", so one comparison shows that only the first of
  // the three pace buttons carries it.
  for (auto& e : s.entries) captions.push_back(e.heading.empty() ? e.text : e.heading + " | " + e.text);
  ASSERT_GE(captions.size(), 6u);
  // Only the first six are compared, so entries after them may change freely; the size assertion
  // above keeps begin() + 6 within the list.
  EXPECT_EQ(std::vector<std::string>(captions.begin(), captions.begin() + 6),
            (std::vector<std::string>{"효과음 켜짐", "배경음악 켜짐", "자동 진행 | 느리게", "♥ 보통", "빠르게",
                                      "안 읽은 대사 넘기기 꺼짐"}));
  for (int width : {40, 60, 80}) {
    std::string screen = s.Format(width);
    // The heading has a line of its own and uses up no number: the sound switch before it is 2 and
    // the first pace button is 3.
    EXPECT_NE(screen.find("] 배경음악 켜짐\n  자동 진행\n  [3] 느리게\n"), std::string::npos) << screen;
  }

  // The date's place stands between its corner buttons: a text of the screen, no heading.
  DateManager::HandOver().myName = "지수";
  // The name is set before the scene loads, because the place's text, "지수의방", is made with it.
  LoadNow("데이트하기");
  Frames(120);
  s = ReadScreen(engine);
  EXPECT_NE(std::find(s.texts.begin(), s.texts.end(), "지수의방"), s.texts.end()) << s.Format();
  for (auto& e : s.entries) EXPECT_EQ(e.heading, "") << e.text;
  DateManager::HandOver().myName.clear();
}

TEST_F(Terminal, APlayingClipIsSaid) {
  std::string error;
  ASSERT_TRUE(engine.LoadSceneNow("동영상씬", error)) << error;
  Frames(5);
  TerminalScreen s = ReadScreen(engine);
  ASSERT_FALSE(s.texts.empty());
  // The terminal cannot show the clip, so a fixed sentence takes its place, ahead of whatever
  // other texts there are.
  EXPECT_EQ(s.texts.front(), kClipText);
}

TEST(TerminalText, TheFadeBetweenPlacesIsNoScreenButAPopupOverTheStoryIs) {
  // Invented addresses that serve as identities and must never be followed. InBetween() has to
  // tell buttons apart by their object pointers for this to work.
  GameObject* home = reinterpret_cast<GameObject*>(0x10);  // only compared
  GameObject* next = reinterpret_cast<GameObject*>(0x20);
  GameObject* close = reinterpret_cast<GameObject*>(0x30);
  TerminalScreen shown;
  shown.story = "[나레이션] 두근두근\n";
  shown.entries = {{home, false, "처음으로"}, {next, false, "▶ 다음", true}};
  // No story, and its one button was already on the screen shown before: that makes it a passing
  // state and not a screen to print.
  TerminalScreen fade;
  fade.entries = {{home, false, "처음으로"}};
  EXPECT_TRUE(InBetween(fade, shown));
  TerminalScreen popup = fade;
  // The same state with one button that the earlier screen did not have, which is enough to make
  // it a screen.
  popup.entries.push_back({close, false, "닫기"});
  EXPECT_FALSE(InBetween(popup, shown)) << "a popup brings buttons of its own";
  TerminalScreen story = fade;
  story.story = "[나레이션] 도착!\n";
  EXPECT_FALSE(InBetween(story, shown));
  // The screen before must have had a story; without one, even an identical set of buttons is
  // shown as usual.
  EXPECT_FALSE(InBetween(fade, fade)) << "outside the date nothing is in between";
}

TEST(TerminalSpeakers, LinesOfOthersAreKnownByTheirWording) {
  // A {style…} slot takes whatever text stands there, even none, while {myName} and {yourName}
  // take only the names given. Braces that name no slot are plain text, and the line must match to
  // its end: "?!" fails where the wording has "?".
  struct Case {
    const char* text;
    const char* line;
    bool fills;
  } cases[] = {
      {"네~ 주문하신 {style8}입니다~", "네~ 주문하신 김밥입니다~", true},
      {"네~ 주문하신 {style8}입니다~", "네~ 주문하신 입니다~", true},
      {"네~ 주문하신 {style8}입니다~", "네~ 주문하신 김밥이에요~", false},
      {"어? {myName} 맞지?", "어? 지수 맞지?", true},
      {"어? {myName} 맞지?", "어? 민준 맞지?", false},
      {"{yourName}과 {style1}{style2}!", "민준과 바다산!", true},
      {"손님, 어떤 걸로 드릴까요?", "손님, 어떤 걸로 드릴까요?!", false},
      {"{notASlot}", "{notASlot}", true},
  };
  for (auto& c : cases) EXPECT_EQ(FillsWording(c.text, c.line, "지수", "민준"), c.fills) << c.text << " / " << c.line;

  // This test has no engine fixture, so it makes an engine of its own to reach the packaged
  // wording.
  Engine engine{testing::TestOptions()};
  std::string error;
  ASSERT_TRUE(engine.Init(error)) << error;
  const date::Wording& wording = date::Wording::Packaged(engine.resources());
  // The speakers are listed by scene and key apart from the wording, so a key renamed there is
  // noticed here.
  for (auto& o : OtherSpeakers()) EXPECT_TRUE(wording.Has(o.scene, o.key)) << o.scene << "/" << o.key;
  // SpeakerOf() gets only the resources and the line; the names and the partner's kind it compares
  // with have to be in HandOver() beforehand. The names are cleared at the end for the tests that
  // follow.
  DateManager::HandOver().myName = "지수";
  DateManager::HandOver().yourName = "민준";
  DateManager::HandOver().yourType = 1;
  DateManager::HandOver().Male = true;
  EXPECT_EQ(SpeakerOf(engine.resources(), "손님, 어떤 걸로 드릴까요?"), "승무원");
  // The ordered food is filled into a slot, so the line is recognised by its wording and not by an
  // equal text.
  EXPECT_EQ(SpeakerOf(engine.resources(), "네~ 주문하신 삶은계란입니다~"), "승무원");
  EXPECT_EQ(SpeakerOf(engine.resources(), "어? 지수 맞지? 오랜만이야~ 너무 반갑다^^"), "동창");
  EXPECT_EQ(SpeakerOf(engine.resources(), "어! 저기 간식 카트 지나간다!"), "") << "the partner's";
  DateManager::HandOver().myName.clear();
  DateManager::HandOver().yourName.clear();
}

// Enter presses the next-step button; the Escape key closes the top popup, then asks to quit.
TEST_F(Terminal, EnterGoesOnAndEscapeIsTheBackKey) {
  // The tag "다음버튼" makes this the button that Enter presses.
  Load(Canvas(R"(
    {"name": "Go", "tag": "다음버튼", "rect": {"pos": [0, -100], "size": [300, 100]}, "image": {"color": "#FF7A9C"},
     "button": {"binding": "ButtonManager.MainMove"}, "children": [{"name": "Text", "label": {"text": "메인으로"}}]}
  )"));
  // Enter: to the menu, where a first run opens the new-app popup; Escape closes it; 3: the tips;
  // Escape closes them, then asks to quit.
  TextMove::MatchPopUp() = false;
  std::istringstream in("\n\x1b\n3\n\x1b\n\x1b\nq\n");
  std::ostringstream out;
  EXPECT_EQ(RunTerminal(engine, in, out), 0);
  // The flag outlives the engine, so it is put back to false here as it was before the run, and
  // the next test starts the same way.
  TextMove::MatchPopUp() = false;
  std::string text = out.str();
  EXPECT_EQ(engine.SceneName(), "메인화면") << text;
  EXPECT_EQ(text.find("알 수 없는 입력"), std::string::npos) << text;
  // Each search below starts at the match before it, so together they prove the order of the
  // screens and not just that they appeared.
  std::size_t menu = text.find("──── 메인화면 ────");
  ASSERT_NE(menu, std::string::npos) << text;
  std::size_t news = text.find("새로 나온 앱 소식", menu);
  ASSERT_NE(news, std::string::npos) << text;
  std::size_t tips = text.find("] 알겠어요 (Enter)", news);
  ASSERT_NE(tips, std::string::npos) << text;
  EXPECT_NE(text.find("b 닫기", tips), std::string::npos) << text;
  std::size_t closed = text.find("] 시작하기", tips);
  ASSERT_NE(closed, std::string::npos) << "the back key closed the tips\n" << text;
  // Both searches meet the same first dialog, which means that none was printed between the tips
  // and the menu after them.
  EXPECT_EQ(text.find("종료할까요", tips), text.find("종료할까요", closed)) << "no exit dialog over the tips";
  EXPECT_NE(text.find("b 나가기", closed), std::string::npos) << text;
  std::size_t asked = text.find("루미셀을 종료할까요?", closed);
  ASSERT_NE(asked, std::string::npos) << "then it asks\n" << text;
  EXPECT_NE(text.find("b 닫기", asked), std::string::npos) << "and the back key closes the question\n" << text;
}

// A whole test played by a script of lines on a pipe, each read once its screen is shown.
TEST(TerminalProcess, AScriptOfPressesPlaysTheTest) {
  TempDir dir;
  Process game({LUMICEL_EXE, "--tui", "--data-dir", dir.path().string(), "--seed", "3"});
  // b closes the first run's popup, 1 starts, 3 a woman, nine times the first statement, Enter for the
  // result.
  std::string script = "b\n1\n3\n";
  for (int i = 0; i < 9; ++i) script += "2\n";
  script += "\n";
  // All 13 lines are in the pipe before the game has shown its first screen. It must take each one
  // only when the screen it is meant for is up.
  game.SendRaw(script);
  ASSERT_TRUE(game.ReadUntil("──── 결과보기 ────", 60)) << game.out();
  ASSERT_TRUE(game.ReadUntil("> ", 10)) << game.out();
  std::string ad = game.NumberOf("광고 닫기 (X)");
  // Whether the ad is up depends on whether it had loaded by then, so both ways are accepted.
  if (!ad.empty()) {
    game.Send(ad);
    ASSERT_TRUE(game.ReadUntil("> ", 10)) << game.out();
  }
  // Collects what the result screen prints late, so that the checks below see it too.
  game.ReadFor(1.5);
  game.Send("q");
  EXPECT_EQ(game.Wait(), 0);
  const std::string& out = game.out();
  // These are the replies to a line read on the wrong screen, so none may appear.
  for (const char* refused : {"그런 번호는 없어요", "알 수 없는 입력", "화면이 바뀌었어요"})
    EXPECT_EQ(out.find(refused), std::string::npos) << refused << "\n" << out;
  std::size_t first = out.find("──── 메인화면 ────");
  ASSERT_NE(first, std::string::npos);
  // The menu is expected twice: under the first run's popup, and again once b has closed it. A
  // third heading would be a needless reprint.
  std::size_t second = out.find("──── 메인화면 ────", first + 1);
  ASSERT_NE(second, std::string::npos) << "the menu again once the popup closed";
  EXPECT_EQ(out.find("──── 메인화면 ────", second + 1), std::string::npos) << "each menu screen printed once\n" << out;
  EXPECT_NE(out.find("마지막 문제"), std::string::npos) << out;
  // The last heading, so the checks below look at the result screen as it finally stood.
  std::size_t result = out.rfind("──── 결과보기 ────");
  std::size_t heading = out.find("나의 이상형은?", result);
  ASSERT_NE(heading, std::string::npos) << out;
  std::size_t chance = out.find("] 찬스", heading);
  EXPECT_NE(chance, std::string::npos) << "the chance box is a button by its caption\n" << out;
  EXPECT_EQ(out.find("  찬스\n", result), std::string::npos) << "not a text of its own\n" << out;
  // Object names must not reach the player; a button without a caption would be the way for them
  // to do so.
  EXPECT_EQ(out.find("HomeButton"), std::string::npos) << out;
  EXPECT_EQ(out.find("] Gift"), std::string::npos) << out;
}

// On a terminal of 40, 60 and 100 columns every line fits; the main menu stays printed once while
// its banner turns.
TEST(TerminalProcess, LinesFitTheTerminalAndATurningBannerPrintsNothing) {
  for (int columns : {40, 60, 100}) {
    SCOPED_TRACE(columns);
    // A new directory for each width, so the popup that b closes is there every time.
    TempDir dir;
    Process game({LUMICEL_EXE, "--tui", "--data-dir", dir.path().string()}, true, columns);
    ASSERT_TRUE(game.ReadUntil("──── 메인화면 ────")) << game.out();
    ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
    game.Send("b");
    ASSERT_TRUE(game.ReadUntil("시작하기")) << game.out();
    ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
    // Whatever the banner causes to be printed while nobody types lies after this offset.
    std::size_t shown = game.out().size();
    // One width is enough for the 13 seconds of waiting; the others check only how the lines fit.
    if (columns == 60) {
      game.ReadFor(13);
      EXPECT_EQ(game.out().find("────", shown), std::string::npos) << "nothing new while the player reads\n"
                                                                   << game.out().substr(shown);
    }
    game.Send("1");
    ASSERT_TRUE(game.ReadUntil("──── 테스트설명 ────")) << game.out();
    ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
    game.Send("q");
    EXPECT_EQ(game.Wait(), 0);
    // On a pseudo-terminal this covers standard error as well, and the prompts too, since
    // OutputLines keeps a last line without a newline.
    for (auto& line : OutputLines(game.out())) EXPECT_LE(DisplayWidth(line), columns) << line;
  }
}

}  // namespace
}  // namespace lumi
