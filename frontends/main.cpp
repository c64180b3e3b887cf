// lumicel: the game in a window, in a terminal, or headless for tests and automation.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <optional>

#include "app/data_dir.h"
#include "app/engine.h"
#include "app/platform.h"
#include "headless/headless.h"
#include "options.h"
#include "sdl/window.h"
#include "test/answers_cli.h"
#include "tui/tui.h"

namespace fs = std::filesystem;
using namespace lumi;

namespace {

// The installed layout keeps the content beside the binary: <prefix>/share/lumicel/content.
std::vector<fs::path> DefaultContentRoots(const char* argv0) {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::absolute(argv0, ec);
  fs::path installed = exe.parent_path().parent_path() / "share" / "lumicel" / "content";
  if (fs::exists(installed / "settings.json", ec)) return {installed};
  return {LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
}

}  // namespace

int main(int argc, char** argv) {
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
  std::string answers_verb;
  auto* answers = app.add_subcommand("answers", "encode or decode a stored answer list");
  answers->add_option("verb", answers_verb, "encode | decode")->required();
  CLI11_PARSE(app, argc, argv);

  if (*answers) return RunAnswersCommand(answers_verb, std::cin, std::cout, std::cerr);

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
  if (cl.dataDir) data_dir = *cl.dataDir;
  else if (cl.headless) {  // never the player's saves
    temp.emplace();
    data_dir = temp->path();
  } else data_dir = DefaultDataDir();
  DataDirLock lock;
  std::string error;
  if (!lock.Acquire(data_dir, error)) {
    std::cerr << "lumicel: " << error << "\n";
    return 1;
  }
  opt.dataDir = data_dir;
  opt.fixedStep = cl.headless;
  if (cl.headless) opt.screenWidth = 720, opt.screenHeight = 1280;

  HeadlessBackend headless_backend;  // outlives the engine, which calls it while closing
  Engine engine(opt);
  if (cl.headless) engine.SetBackend(&headless_backend);
  if (!engine.Init(error)) {
    std::cerr << "lumicel: " << error << "\n";
    return 1;
  }
  if (!engine.LoadSceneNow(cl.scene, error)) {
    std::cerr << "lumicel: " << error << "\n";
    return 1;
  }
  if (cl.headless) {
    HeadlessSession session(engine, cl.render ? ShotFunction(RenderShot) : ShotFunction());
    return session.Run(std::cin, std::cout);
  }
  if (window) return RunWindow(engine, cl);
  return RunTerminal(engine, std::cin, std::cout);
}
