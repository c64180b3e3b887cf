// lumicel: the game in a window, in a terminal, or headless for tests and automation.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/card.h"
#include "app/data_dir.h"
#include "app/engine.h"
#include "app/platform.h"
#include "commands/commands.h"
#include "headless/headless.h"
#include "options.h"
#include "sdl/card_painter.h"
#include "sdl/error_box.h"
#include "sdl/window.h"
#include "tui/tui.h"

namespace fs = std::filesystem;
using namespace lumi;

namespace {

// An installed game keeps its content at a fixed place beside the binary's folder:
// <prefix>/share/games/lumicel for <prefix>/games/lumicel (the Debian package), or
// <prefix>/share/lumicel/content for <prefix>/bin/lumicel. A build's own binary has neither and
// reads the source tree's content and the build's generated content.
std::vector<fs::path> DefaultContentRoots(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  const fs::path share = exe.parent_path().parent_path() / "share";
  for (const fs::path& installed : {share / "games" / "lumicel", share / "lumicel" / "content"})
    if (fs::exists(installed / "settings.json", ec)) return {installed};
  return {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
}

// Tells the player why the game cannot start: on standard error, and in a message box where the
// game was to open a window. Returns the process exit code.
int StartFailed(const StartError& error, bool window, const std::vector<fs::path>& content_roots) {
  std::cerr << "lumicel: " << kStartErrorTitle << ": " << error.message << "\n";
  if (window) ShowStartError(error, content_roots);
  return 1;
}

int Run(int argc, char** argv) {
  CLI::App app{"루미셀 — 이상형 테스트와 데이트 게임"};
  CommandLine cl;
  std::string seed_text;
  app.add_flag("--headless", cl.headless, "line protocol on standard input/output (tests, automation)");
  app.add_flag("--tui", cl.tui, "play in the terminal");
  app.add_flag("--render", cl.render, "headless: draw frames so that `shot FILE` can write screenshots");
  app.add_flag("--dev", cl.dev, "developer mode: addresses are logged, not opened; F12 wipes the store");
  app.add_flag("--offline", cl.offline, "behave as if the internet were unreachable");
  app.add_option("--seed", cl.seed, "seed of the game's random numbers");
  app.add_option("--data-dir", cl.dataDir, "folder of the saved results");
  app.add_option("--date", cl.date, "local date YYYY-MM-DD");
  app.add_option("--content", cl.content, "content folder (repeatable)");
  app.add_option("--scene", cl.scene, "first scene");
  app.add_option("--width", cl.width, "window width")->check(CLI::Range(200, 4000));
  app.add_option("--height", cl.height, "window height")->check(CLI::Range(200, 4000));
  app.add_option("--renderer", cl.renderer, "window drawing: auto (default), software or gpu")
      ->check(CLI::IsMember({"auto", "software", "gpu"}));
  const auto& commands = GameCommands();
  std::vector<CLI::App*> command_apps;
  std::vector<std::string> command_args(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    command_apps.push_back(app.add_subcommand(commands[i].name, commands[i].help));
    command_apps[i]->add_option(commands[i].argument, command_args[i], commands[i].argumentHelp)->required();
  }
  CLI11_PARSE(app, argc, argv);

  for (std::size_t i = 0; i < commands.size(); ++i)
    if (*command_apps[i]) return commands[i].run(command_args[i], std::cin, std::cout, std::cerr);

  EngineOptions opt;
  for (auto& c : cl.content) opt.contentRoots.push_back(c);
  if (opt.contentRoots.empty()) opt.contentRoots = DefaultContentRoots(argv[0]);
  if (cl.seed) opt.seed = *cl.seed;
  if (cl.date) {
    LocalDate d;
    if (!ParseDate(*cl.date, d)) {
      std::cerr << "lumicel: --date wants YYYY-MM-DD, not " << *cl.date << "\n";
      return 2;
    }
    opt.date = d;
  }
  opt.offline = cl.offline;
  if (cl.dev) opt.developerMode = true;

  bool window = !cl.headless && !cl.tui;
  if (window && !DisplayAvailable()) {
    std::cerr << "화면(디스플레이)이 없어 터미널에서 시작합니다. (no display: starting in the terminal)\n";
    window = false;
    cl.tui = true;
  }

  std::optional<TempDir> temp;
  fs::path data_dir;
  if (cl.dataDir)
    data_dir = *cl.dataDir;
  else if (cl.headless) {  // never the player's saves
    temp.emplace();
    data_dir = temp->path();
  } else
    data_dir = DefaultDataDir();
  DataDirLock lock;
  StartError failure;
  if (!lock.Acquire(data_dir, failure)) return StartFailed(failure, window, opt.contentRoots);
  opt.dataDir = data_dir;
  opt.fixedStep = cl.headless;
  if (cl.headless) opt.screenWidth = 720, opt.screenHeight = 1280;

  HeadlessBackend headless_backend;  // outlives the engine, which calls it while closing
  Engine engine(opt);
  // Headless, the session watches from the start: its first dump has the start-up's log lines and
  // the first scene's load.
  std::optional<HeadlessSession> session;
  if (cl.headless) {
    engine.SetBackend(&headless_backend);
    session.emplace(engine, cl.render ? ShotFunction(RenderShot) : ShotFunction());
  }
  if (!engine.Init(failure)) return StartFailed(failure, window, opt.contentRoots);
  // Result cards: in the player's pictures folder, headless in its own data folder.
  SdlCardPainter card_painter(data_dir, !cl.headless);
  SetCardPainter(&card_painter);
  struct Unset {
    ~Unset() { SetCardPainter(nullptr); }
  } unset_painter;
  if (!engine.LoadSceneNow(cl.scene, failure.message))
    return StartFailed({StartFault::Content, failure.message}, window, opt.contentRoots);
  if (session) return session->Run(std::cin, std::cout);
  if (window) {
    StartError no_window;
    int code = RunWindow(engine, cl, no_window);
    if (no_window.kind == StartFault::None) return code;
    if (no_window.kind != StartFault::NoWindow) return StartFailed(no_window, true, opt.contentRoots);
    std::cerr << "lumicel: " << no_window.message
              << "\n창을 열 수 없어 터미널에서 시작합니다. (starting in the terminal)\n";
  }
  return RunTerminal(engine, std::cin, std::cout);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    // Nothing the game does throws on purpose; what does (memory, the standard library) ends the
    // game with its reason instead of an abort.
    std::cerr << "lumicel: " << e.what() << "\n";
    return 1;
  } catch (...) {
    std::cerr << "lumicel: an unknown error ended the game\n";
    return 1;
  }
}
