// The terminal front-end: what it lists of a screen, and the game played through a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

#include "app/ad_sdk.h"
#include "app/data_dir.h"
#include "engine_fixture.h"
#include "tui/tui.h"

namespace lumi {
namespace {

std::string Canvas(const std::string& children) {
  return R"({"objects": [{"name": "Canvas", "rect": {"stretch": true},
    "components": [{"class": "CanvasScaler", "fields": {"matchWidthOrHeight": 0.5}}],
    "children": [{"name": "Buttons", "components": [{"class": "ButtonManager"}]}, )" + children + "]}]}";
}

class Terminal : public testing::EngineTest {};

TEST_F(Terminal, ListsTextsInReadingOrderWithMarkersAndNumbersFieldsThenButtons) {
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
    {"name": "Name", "rect": {"pos": [0, -300], "size": [400, 80]}, "image": {"color": "#FFFFFF"},
     "input": {"placeholder": "이름을 적어 주세요", "limit": 10}}
  )"), "장면");
  TerminalScreen s = ReadScreen(engine);
  EXPECT_EQ(s.scene, "장면");
  std::vector<std::string> expected = {"왼쪽", "오른쪽", std::string(kPartnerMarker) + "안녕!",
                                       std::string(kNarrationMarker) + "방 안이 조용하다.\n창밖에 비가 온다.", "아래"};
  EXPECT_EQ(s.texts, expected);
  ASSERT_EQ(s.entries.size(), 2u);
  EXPECT_TRUE(s.entries[0].field);
  EXPECT_EQ(s.entries[0].text, "(이름을 적어 주세요)");
  EXPECT_FALSE(s.entries[1].field);
  EXPECT_EQ(s.entries[1].text, "메인으로");
  std::string screen = s.Format();
  EXPECT_NE(screen.find("[1] 입력칸: (이름을 적어 주세요)"), std::string::npos) << screen;
  EXPECT_NE(screen.find("[2] 메인으로"), std::string::npos) << screen;
  EXPECT_NE(screen.find("      창밖에 비가 온다."), std::string::npos) << "continued lines are indented";
}

TEST_F(Terminal, APopupHidesWhatIsBehindItAndAnAdTakesTheScreen) {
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
  Frames(40);
  ad->Show();
  s = ReadScreen(engine);
  ASSERT_EQ(s.entries.size(), 1u);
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
  std::istringstream in("\n1 가나다라마바\n2 잘못\n9\n아무말\n\n2\n");
  std::ostringstream out;
  EXPECT_EQ(RunTerminal(engine, in, out), 0);
  std::string text = out.str();
  EXPECT_EQ(engine.SceneName(), "메인화면") << text;
  EXPECT_NE(text.find("[1] 입력칸: 가나다라"), std::string::npos) << "filled within its limit\n" << text;
  EXPECT_NE(text.find("버튼이에요"), std::string::npos) << text;
  EXPECT_NE(text.find("그런 번호는 없어요: 9"), std::string::npos) << text;
  EXPECT_NE(text.find("알 수 없는 입력"), std::string::npos) << text;
  EXPECT_NE(text.find("──────── 메인화면 ────────"), std::string::npos) << text;
  (void)name;
}

// The game binary in the terminal, driven through pipes.
class Process {
 public:
  Process(std::vector<std::string> args, bool keep_display = true) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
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
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  void Send(const std::string& line) {
    std::string l = line + "\n";
    ASSERT_EQ(write(to_, l.data(), l.size()), static_cast<ssize_t>(l.size()));
  }
  // Reads standard output until `what` appears after what was read before (or the time is up).
  bool ReadUntil(const std::string& what, int seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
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
    mark_ = out_.find(what, mark_) + what.size();
    return true;
  }
  int Wait() {
    close(to_);
    to_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    char buf[4096];
    ssize_t n;
    while ((n = read(err_, buf, sizeof buf)) > 0) err_text_.append(buf, static_cast<std::size_t>(n));
    while ((n = read(from_, buf, sizeof buf)) > 0) out_.append(buf, static_cast<std::size_t>(n));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& out() const { return out_; }
  const std::string& err() const { return err_text_; }
  // The number the last printed screen gives a caption.
  std::string NumberOf(const std::string& caption) const {
    std::size_t screen = out_.rfind("──────── ");
    std::size_t at = out_.rfind("] " + caption + "\n");
    if (at == std::string::npos || screen == std::string::npos || at < screen) return "";
    std::size_t open = out_.rfind('[', at);
    return out_.substr(open + 1, at - open - 1);
  }

 private:
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1, err_ = -1;
  bool waited_ = false;
  std::string out_, err_text_;
  std::size_t mark_ = 0;
};

TEST(TerminalProcess, PlaysThroughAPipe) {
  TempDir dir;
  Process game({LUMICEL_EXE, "--tui", "--data-dir", dir.path().string()});
  ASSERT_TRUE(game.ReadUntil("──────── 메인화면 ────────")) << game.out();
  ASSERT_TRUE(game.ReadUntil("> ")) << game.out();
  // A first run opens the new-app popup over the menu.
  std::string close = game.NumberOf("닫기");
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
  Process game({LUMICEL_EXE, "--data-dir", dir.path().string()}, false);
  ASSERT_TRUE(game.ReadUntil("──────── 메인화면 ────────")) << game.out();
  game.Send("q");
  EXPECT_EQ(game.Wait(), 0);
  EXPECT_NE(game.err().find("터미널에서 시작합니다"), std::string::npos) << game.err();
  EXPECT_EQ(std::count(game.err().begin(), game.err().end(), '\n'), 1) << "a one-line notice\n" << game.err();
}

}  // namespace
}  // namespace lumi
