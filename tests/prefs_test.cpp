#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/data_dir.h"
#include "app/prefs.h"

#include <sqlite3.h>
#include <functional>

namespace lumi {
namespace {

namespace fs = std::filesystem;

class PrefsFile : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path file() const { return dir.path() / "prefs.sqlite"; }
  std::vector<fs::path> Aside() const {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
    return out;
  }
};

// The same semantics from every backend this build has: the process's memory and the file.
void ForEachBackend(const std::function<void(PreferenceStore&)>& check) {
  {
    SCOPED_TRACE("in memory");
    PreferenceStore s;
    ASSERT_TRUE(s.OpenInMemory());
    check(s);
  }
  {
    SCOPED_TRACE("in a file");
    TempDir dir;
    PreferenceStore s;
    std::string e;
    ASSERT_TRUE(s.Open(dir.path(), e)) << e;
    check(s);
  }
}

TEST(Prefs, TypedSemantics) {
  ForEachBackend([](PreferenceStore& s) {
    EXPECT_EQ(s.GetInt("없음", 7), 7);
    EXPECT_EQ(s.GetString("없음", "기본"), "기본");
    EXPECT_FALSE(s.HasKey("없음"));

    EXPECT_TRUE(s.SetInt("찬스뽑기", 3));
    EXPECT_EQ(s.GetInt("찬스뽑기"), 3);
    EXPECT_EQ(s.GetString("찬스뽑기", "d"), "d");  // an int key read as a string gives the default
    EXPECT_TRUE(s.SetString("찬스뽑기", "글자"));  // a set of the other type replaces it
    EXPECT_EQ(s.GetInt("찬스뽑기", -1), -1);
    EXPECT_EQ(s.GetString("찬스뽑기"), "글자");
    EXPECT_TRUE(s.SetInt("big", INT32_MIN));
    EXPECT_EQ(s.GetInt("big"), INT32_MIN);
    // Keys and values are data, never SQL.
    EXPECT_TRUE(s.SetString("a'); DROP TABLE prefs; --", "x\"'\n\0y"));
    EXPECT_EQ(s.GetString("a'); DROP TABLE prefs; --"), std::string("x\"'\n"));
    std::string with_nul("a\0b", 3);
    EXPECT_TRUE(s.SetString("nul", with_nul));
    EXPECT_EQ(s.GetString("nul"), with_nul);
    EXPECT_EQ(s.All().size(), 4u);
    EXPECT_TRUE(s.DeleteKey("nul"));
    EXPECT_FALSE(s.HasKey("nul"));
    EXPECT_TRUE(s.DeleteKey("nul"));  // deleting what is not there is no failure
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_FALSE(s.HasKey("찬스뽑기"));
    EXPECT_TRUE(s.All().empty());
  });
}

TEST(Prefs, TransactionsApplyTogetherOrNotAtAll) {
  ForEachBackend([](PreferenceStore& s) {
    s.SetString("슬롯1이름", "전");
    ASSERT_TRUE(s.Begin());
    s.SetString("슬롯1이름", "민지");
    s.SetString("사진이름1", "서준");
    EXPECT_EQ(s.GetString("슬롯1이름"), "민지");  // seen inside the transaction
    s.Rollback();
    EXPECT_EQ(s.GetString("슬롯1이름"), "전");
    EXPECT_FALSE(s.HasKey("사진이름1"));
    ASSERT_TRUE(s.Begin());
    ASSERT_TRUE(s.Begin());  // nested: only the outer commit ends it
    s.SetString("슬롯1이름", "민지");
    s.SetString("사진이름1", "서준");
    ASSERT_TRUE(s.Commit());
    s.DeleteKey("슬롯1이름");
    ASSERT_TRUE(s.Commit());
    EXPECT_EQ(s.GetString("사진이름1"), "서준");
    EXPECT_FALSE(s.HasKey("슬롯1이름"));
    EXPECT_FALSE(s.Commit());  // none open
  });
}

TEST_F(PrefsFile, WritesSurviveTheProcessBeingKilledRightAfterThemSyncedOrNot) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    PreferenceStore s;
    std::string error;
    if (!s.Open(dir.path(), error)) _exit(3);
    s.SetInt("선택", 42);
    s.Begin();
    s.SetString("저장슬롯3", "답");
    s.SetString("슬롯3이름", "하늘");
    s.Commit();
    // Written, not waited for on the disk: a kill still leaves it whole.
    s.Begin(PreferenceStore::Durability::kWritten);
    s.SetString("이어하는데이트", "박자");
    s.SetString("이어하는데이트기록", "줄");
    s.Commit();
    s.SetInt("효과음", 0);
    raise(SIGKILL);
    _exit(4);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  PreferenceStore s;
  std::string error;
  ASSERT_TRUE(s.Open(dir.path(), error)) << error;
  EXPECT_EQ(s.GetInt("선택"), 42);
  EXPECT_EQ(s.GetString("저장슬롯3"), "답");
  EXPECT_EQ(s.GetString("슬롯3이름"), "하늘");
  EXPECT_EQ(s.GetString("이어하는데이트"), "박자");
  EXPECT_EQ(s.GetString("이어하는데이트기록"), "줄");
  EXPECT_EQ(s.GetInt("효과음", 1), 0);
  EXPECT_TRUE(s.TakeNotice().empty());
}

// Beats written for a long while: the log is checkpointed apart from the commits and stays
// bounded, near SQLite's own mark when the beats leave the store moments to itself and within its
// bound when they come one after another as fast as the disk takes them; a kill at any moment (in
// a commit or in a checkpoint) leaves one whole beat (the killed writer beats until the kill comes).
TEST_F(PrefsFile, TheLogOfWrittenCommitsStaysBoundedAndAKillInAnyCheckpointLeavesAWholeBeat) {
  auto beat = [](int n) {
    const std::string mark = "박자" + std::to_string(n) + ";";
    return mark + std::string(6000, static_cast<char>('a' + n % 26)) + mark;
  };
  const fs::path wal = dir.path() / "prefs.sqlite-wal";
  struct Run {
    const char* what;
    bool kill;
    int beats;
    useconds_t rest;
    uintmax_t bound;  // of the log's file
  } runs[] = {{"killed", true, 1'000'000, 0, 0},
              {"one after another", false, 6000, 0, uintmax_t{20} << 20},
              // Under the 16 MiB at which a commit checkpoints the log itself, so the thread's own
              // checkpoints kept it there, with room for a thread slowed by a busy machine.
              {"with rests", false, 2500, 1000, uintmax_t{12} << 20}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(pipes[0]);
      PreferenceStore s;
      std::string error;
      if (!s.Open(dir.path(), error)) _exit(3);
      uintmax_t largest = 0;
      for (int n = 0; n < run.beats; ++n) {
        s.Begin(PreferenceStore::Durability::kWritten);
        s.SetString("이어하는데이트", beat(n));
        s.Commit();
        std::error_code ec;
        largest = std::max(largest, fs::file_size(wal, ec));
        if (n == 300) (void)!write(pipes[1], "s", 1);  // under way: the parent may kill it from here on
        if (run.rest) usleep(run.rest);
      }
      (void)!write(pipes[1], &largest, sizeof largest);
      _exit(0);
    }
    close(pipes[1]);
    char started = 0;
    ASSERT_EQ(read(pipes[0], &started, 1), 1);
    int status = 0;
    if (run.kill) {
      usleep(150 * 1000);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFSIGNALED(status)) << status;
    } else {
      uintmax_t largest = 0;
      ASSERT_EQ(read(pipes[0], &largest, sizeof largest), static_cast<ssize_t>(sizeof largest));
      waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      // Two pages and more a beat: unchecked, the log would pass 20 and 48 MiB.
      EXPECT_LE(largest, run.bound);
    }
    close(pipes[0]);
    PreferenceStore s;
    std::string error;
    ASSERT_TRUE(s.Open(dir.path(), error)) << error;
    EXPECT_TRUE(s.TakeNotice().empty());
    const std::string got = s.GetString("이어하는데이트");
    const std::size_t end = got.find(';');
    ASSERT_NE(end, std::string::npos);
    const int n = std::stoi(got.substr(std::string("박자").size(), end));
    EXPECT_GE(n, 300);
    EXPECT_EQ(got, beat(n));
  }
}

bool MakeForeignDatabase(const fs::path& f) {
  sqlite3* db = nullptr;
  if (sqlite3_open(f.c_str(), &db) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

TEST_F(PrefsFile, ADamagedFileIsMovedAsideAndAFreshStoreStarted) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
  } cases[] = {
      {"random bytes",
       [](const fs::path& f) {
         std::ofstream o(f, std::ios::binary);
         for (int i = 0; i < 5000; ++i) o.put(static_cast<char>((i * 7919) % 251));
       }},
      {"truncated",
       [](const fs::path& f) {
         {
           PreferenceStore s;
           std::string e;
           s.Open(f.parent_path(), e);
           for (int i = 0; i < 200; ++i) s.SetString("key" + std::to_string(i), std::string(300, 'x'));
         }
         fs::resize_file(f, 1500);
       }},
      {"foreign schema", [](const fs::path& f) { ASSERT_TRUE(MakeForeignDatabase(f)); }},
  };
  for (auto& c : cases) {
    for (auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    c.damage(file());
    PreferenceStore s;
    std::string error;
    ASSERT_TRUE(s.Open(dir.path(), error)) << c.what << ": " << error;
    EXPECT_FALSE(s.TakeNotice().empty()) << c.what;
    EXPECT_TRUE(s.TakeNotice().empty()) << c.what << ": told only once";
    EXPECT_EQ(Aside().size(), 1u) << c.what;
    EXPECT_TRUE(s.All().empty()) << c.what;
    EXPECT_TRUE(s.SetInt("after", 1)) << c.what;
    EXPECT_EQ(s.GetInt("after"), 1) << c.what;
  }
}

TEST_F(PrefsFile, AHealthyFileIsKeptAsItIsWhicheverJournalItKept) {
  {
    PreferenceStore s;
    std::string e;
    ASSERT_TRUE(s.Open(dir.path(), e));
    s.SetString("선택문제", "AAEA");
  }
  PreferenceStore s;
  std::string e;
  ASSERT_TRUE(s.Open(dir.path(), e));
  EXPECT_TRUE(s.TakeNotice().empty());
  EXPECT_TRUE(Aside().empty());
  EXPECT_EQ(s.GetString("선택문제"), "AAEA");
  s.Close();
  // A file kept with a rollback journal instead of the log, as SQLite makes it by default.
  const fs::path f = dir.path() / "prefs.sqlite";
  fs::remove(f);
  fs::remove(fs::path(f) += "-wal");
  fs::remove(fs::path(f) += "-shm");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "PRAGMA journal_mode=DELETE; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER "
                         "NOT NULL, value); INSERT INTO prefs VALUES('사진이름1', 1, '서준');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  ASSERT_TRUE(s.Open(dir.path(), e)) << e;
  EXPECT_TRUE(Aside().empty());
  EXPECT_EQ(s.GetString("사진이름1"), "서준");
  EXPECT_TRUE(s.SetString("사진이름2", "하늘"));
}

TEST_F(PrefsFile, ASecondRunningCopyIsRefused) {
  DataDirLock first, second;
  StartError error;
  EXPECT_TRUE(first.Acquire(dir.path(), error));
  EXPECT_FALSE(second.Acquire(dir.path(), error));
  EXPECT_EQ(error.kind, StartFault::StoreInUse);
  EXPECT_NE(error.message.find("이미 실행 중"), std::string::npos);
}

}  // namespace

}  // namespace lumi

namespace lumi {
namespace {

// Rows of `key` in the file's table, read by a scan of the table (not through the key index).
int RowsOf(const fs::path& f, const std::string& key) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs NOT INDEXED WHERE key = ?1", -1, &st, nullptr);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// The page of the key index and the file's page size.
std::pair<int, int> IndexPage(const fs::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                     "WHERE type = 'index' AND tbl_name = 'prefs'",
                     -1, &st, nullptr);
  std::pair<int, int> out{0, 0};
  if (sqlite3_step(st) == SQLITE_ROW) out = {sqlite3_column_int(st, 0), sqlite3_column_int(st, 1)};
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

// A store whose key index is damaged while its table is sound: the full integrity check finds it
// (the quick check does not), the index is rebuilt from the table, and every entry opens again
// with nothing put aside; saving an entry again keeps one row. Where the index page is beyond
// mending, the file is put aside as any damaged one and the player told once.
TEST_F(PrefsFile, ADamagedKeyIndexIsFoundAndRebuiltOrTheFilePutAside) {
  struct Case {
    const char* what;
    std::function<void(std::string& page)> damage;
    bool mended;
  } cases[] = {
      {"one key in the index changed",
       [](std::string& page) {
         // The first index entry of a slot's name now names another slot: that slot would list
         // its name but open empty.
         std::size_t at = page.find("슬롯3이름");
         ASSERT_NE(at, std::string::npos);
         page.replace(at, std::string("슬롯3이름").size(), "슬롯9이름");
       },
       true},
      {"the index's entries shuffled",
       [](std::string& page) {
         for (std::size_t at = page.find("슬롯"); at != std::string::npos; at = page.find("슬롯", at + 1))
           page[at + std::string("슬롯").size()] = '7';
       },
       true},
      {"the index page overwritten with noise",
       [](std::string& page) {
         for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<char>((i * 7919 + 13) % 251);
       },
       false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    {
      PreferenceStore s;
      std::string e;
      ASSERT_TRUE(s.Open(dir.path(), e)) << e;
      for (int n = 1; n <= 12; ++n) {
        s.SetString("슬롯" + std::to_string(n) + "이름", "이름" + std::to_string(n));
        s.SetString("저장슬롯" + std::to_string(n), "AAEA" + std::to_string(n));
      }
      s.SetInt("찬스뽑기", 4);
    }
    auto [page_no, page_size] = IndexPage(file());
    ASSERT_GT(page_no, 1);
    std::string bytes;
    {
      std::ifstream in(file(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GE(bytes.size(), static_cast<std::size_t>(page_no) * page_size);
    std::string page = bytes.substr(static_cast<std::size_t>(page_no - 1) * page_size, page_size);
    c.damage(page);
    if (::testing::Test::HasFatalFailure()) return;
    bytes.replace(static_cast<std::size_t>(page_no - 1) * page_size, page_size, page);
    std::ofstream(file(), std::ios::binary) << bytes;

    PreferenceStore s;
    std::string e;
    ASSERT_TRUE(s.Open(dir.path(), e)) << e;
    if (c.mended) {
      EXPECT_TRUE(s.TakeNotice().empty());
      EXPECT_TRUE(Aside().empty());
      for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(s.GetString("슬롯" + std::to_string(n) + "이름"), "이름" + std::to_string(n)) << n;
        EXPECT_EQ(s.GetString("저장슬롯" + std::to_string(n)), "AAEA" + std::to_string(n)) << n;
      }
      EXPECT_EQ(s.GetInt("찬스뽑기"), 4);
      EXPECT_EQ(s.All().size(), 25u);
      ASSERT_TRUE(s.SetString("슬롯3이름", "다시"));
      s.Close();
      EXPECT_EQ(RowsOf(file(), "슬롯3이름"), 1);
    } else {
      EXPECT_FALSE(s.TakeNotice().empty());
      EXPECT_EQ(Aside().size(), 1u);
      EXPECT_TRUE(s.All().empty());
    }
  }
}

}  // namespace
}  // namespace lumi
