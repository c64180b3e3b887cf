// The short form of the fresh-machine test (scripts/fresh-machine-test.sh): the game started as
// the README's start command starts it on a new machine — no display, nothing but `q` typed, a
// home folder with no saves folder yet. It says there is no display, plays in the terminal, makes
// its saves folder, exits 0, and the next start finds the same store.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/data_dir.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string err;
};

// Runs the game with `env` as its whole environment, `input` on standard input, its standard
// output thrown away and its standard error kept.
Outcome Start(const std::vector<std::string>& env, const std::string& input) {
  TempDir io;
  const fs::path in = io.path() / "in", err = io.path() / "err";
  if (FILE* f = std::fopen(in.c_str(), "w")) {
    std::fputs(input.c_str(), f);
    std::fclose(f);
  }
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen("/dev/null", "w", stdout) ||
        !std::freopen(err.c_str(), "w", stderr))
      _exit(126);
    std::vector<std::string> args = {LUMICEL_EXE};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  Outcome r;
  int status = 0;
  waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (FILE* f = std::fopen(err.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) r.err.append(buf, n);
    std::fclose(f);
  }
  return r;
}

// The sanitizers' settings of the test run go to the game too.
std::vector<std::string> Environment(const fs::path& home) {
  std::vector<std::string> env = {"HOME=" + home.string(), "PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TERM=dumb"};
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  return env;
}

TEST(ReliabilityFreshMachine, TheStartCommandOnANewHomePlaysInTheTerminalAndMakesItsSavesFolder) {
  TempDir root;
  const fs::path home = root.path() / "player";
  fs::create_directories(home);
  const fs::path store = home / ".local/share/lumicel/prefs.sqlite";

  Outcome first = Start(Environment(home), "q\n");
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.err.find("터미널에서 시작합니다"), std::string::npos) << first.err;
  ASSERT_TRUE(fs::exists(store)) << "no saves folder made in the new home";

  // The next start uses the same store, finds it healthy, and keeps it.
  Outcome second = Start(Environment(home), "q\n");
  EXPECT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(fs::exists(store));
  for (auto& e : fs::directory_iterator(store.parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();

  // XDG_DATA_HOME, where it is set, is the place, made with its parents.
  std::vector<std::string> env = Environment(home);
  env.push_back("XDG_DATA_HOME=" + (root.path() / "xdg/data").string());
  Outcome third = Start(env, "q\n");
  EXPECT_EQ(third.code, 0) << third.err;
  EXPECT_TRUE(fs::exists(root.path() / "xdg/data/lumicel/prefs.sqlite"));
}

}  // namespace
}  // namespace lumi
