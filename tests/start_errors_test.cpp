// The game started on a save folder it cannot use: it stops with a non-zero code and tells the
// player the real cause and what to do (not a lock file's or a rollback's words). Read-only and
// full file systems are made with mounts in a mount namespace of the child's own, so nothing of
// them is seen outside it; where the system refuses mounts those cases are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/data_dir.h"
#include "app/prefs.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

constexpr int kNoMount = 99;  // the child could not make its mounts

// Runs `fn` in a child process (with a mount namespace of its own when `mounts`); returns its exit
// code, with what it wrote in `output`.
int InChild(const std::function<int()>& fn, std::string* output, bool mounts = true) {
  int out[2];
  if (pipe(out) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    dup2(out[1], 1);
    dup2(out[1], 2);
    close(out[1]);
    if (mounts && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
      _exit(kNoMount);
    int code = fn();
    std::fflush(nullptr);
    _exit(code);
  }
  close(out[1]);
  std::string text;
  char buf[4096];
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 1000) > 0) {
      ssize_t n = read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      break;
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The game in the terminal on `data_dir`, with nothing to read.
int ExecGame(const fs::path& data_dir) {
  int null = open("/dev/null", O_RDONLY);
  dup2(null, 0);
  execl(LUMICEL_EXE, LUMICEL_EXE, "--tui", "--data-dir", data_dir.c_str(), static_cast<char*>(nullptr));
  return 127;
}

bool Tmpfs(const fs::path& at, const char* options, unsigned long flags = 0) {
  std::error_code ec;
  fs::create_directories(at, ec);
  return mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
}

// Fills the file system of `dir` until it refuses a byte more.
void Fill(const fs::path& dir) {
  int fd = open((dir / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
  std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

void WriteStore(const fs::path& dir) {
  PreferenceStore s;
  std::string e;
  ASSERT_TRUE(s.Open(dir, e)) << e;
  ASSERT_TRUE(s.SetString("슬롯1이름", "하늘"));
}

TEST(StartErrors, TheGameStopsAndSaysTheRealCause) {
  struct Case {
    const char* what;
    bool mounts;
    // Prepares the case under `root` (in the child, after its mounts when `mounts`) and returns
    // the data folder to start on; empty when the preparation failed.
    std::function<fs::path(const fs::path& root)> prepare;
    const char* said;
  } cases[] = {
      {"a read-only file system", true,
       [](const fs::path& r) { return Tmpfs(r / "ro", "size=64k", MS_RDONLY) ? r / "ro" / "lumicel" : fs::path(); },
       "읽기 전용 파일 시스템"},
      {"a store on a file system made read-only", true,
       [](const fs::path& r) {
         WriteStore(r / "saves");
         bool ok = mount((r / "saves").c_str(), (r / "saves").c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                   mount(nullptr, (r / "saves").c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
         return ok ? r / "saves" : fs::path();
       },
       "읽기 전용 파일 시스템"},
      {"a full disk", true,
       [](const fs::path& r) {
         if (!Tmpfs(r / "small", "size=64k")) return fs::path();
         fs::create_directories(r / "small" / "lumicel");
         Fill(r / "small");
         return r / "small" / "lumicel";
       },
       "저장 공간이 가득 찼어요"},
      {"a full disk under a store", true,
       [](const fs::path& r) {
         if (!Tmpfs(r / "small", "size=256k")) return fs::path();
         WriteStore(r / "small" / "lumicel");
         Fill(r / "small");
         return r / "small" / "lumicel";
       },
       "저장 공간이 가득 찼어요"},
      {"a folder named prefs.sqlite", false,
       [](const fs::path& r) {
         fs::create_directories(r / "saves" / "prefs.sqlite");
         return r / "saves";
       },
       "같은 이름의 폴더"},
      {"a loop of symbolic links as the folder", false,
       [](const fs::path& r) {
         fs::create_symlink(r / "b", r / "a");
         fs::create_symlink(r / "a", r / "b");
         return r / "a";
       },
       "심볼릭 링크가 끝없이"},
      {"a loop of symbolic links as the file", false,
       [](const fs::path& r) {
         fs::create_directories(r / "saves");
         fs::create_symlink(r / "saves" / "prefs.sqlite", r / "saves" / "prefs.sqlite");
         return r / "saves";
       },
       "심볼릭 링크가 끝없이"},
      {"a regular file on the way to the folder", false,
       [](const fs::path& r) {
         std::ofstream(r / "file") << "x";
         return r / "file" / "lumicel";
       },
       "폴더가 아닌 파일"},
  };
  bool skipped = false;
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    std::string out;
    int code = InChild(
        [&] {
          fs::path d = c.prepare(root.path());
          return d.empty() ? kNoMount : ExecGame(d);
        },
        &out, c.mounts);
    if (code == kNoMount) {
      skipped = true;
      continue;
    }
    EXPECT_EQ(code, 1) << out;
    EXPECT_NE(out.find(kStartErrorTitle), std::string::npos) << out;
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_NE(out.find("주세요"), std::string::npos) << "says what to do\n" << out;
    for (const char* wrong : {"lumicel.lock", "cannot create", "rollback"})
      EXPECT_EQ(out.find(wrong), std::string::npos) << out;
  }
  if (skipped) GTEST_SKIP() << "this system refuses mounts: the read-only and full cases did not run";
}

TEST(StartErrors, ASecondCopyOnTheSameFolderIsToldToCloseTheFirst) {
  TempDir dir;
  DataDirLock first;
  StartError e;
  ASSERT_TRUE(first.Acquire(dir.path(), e)) << e.message;
  std::string out;
  int code = InChild([&] { return ExecGame(dir.path()); }, &out, false);
  ASSERT_NE(code, kNoMount);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find("이미 실행 중"), std::string::npos) << out;
  EXPECT_NE(out.find("먼저 연 게임을 닫은 뒤"), std::string::npos) << out;
}

// A commit that fails on a full disk reports its own reason, and the store goes on (the writes
// of the failed transaction are gone, the earlier ones kept).
TEST(StartErrors, AFailedCommitSaysTheDiskIsFull) {
  TempDir root;
  std::string out;
  int code = InChild(
      [&] {
        fs::path d = root.path() / "small";
        if (!Tmpfs(d, "size=256k")) return kNoMount;
        PreferenceStore s;
        std::string e;
        if (!s.Open(d, e)) return 2;
        s.SetString("슬롯1이름", "하늘");
        Fill(d);
        s.Begin();
        for (int i = 0; i < 64; ++i) s.SetString("큰값" + std::to_string(i), std::string(4096, 'x'));
        if (s.Commit()) return 3;
        std::printf("%s\n", s.LastError().c_str());
        if (s.LastError().find("full") == std::string::npos) return 4;
        if (s.LastError().find("rollback") != std::string::npos) return 5;
        if (s.HasKey("큰값0") || s.GetString("슬롯1이름") != "하늘") return 6;
        return 0;
      },
      &out);
  if (code == kNoMount) GTEST_SKIP() << "this system refuses mounts";
  EXPECT_EQ(code, 0) << out;
}

}  // namespace
}  // namespace lumi
