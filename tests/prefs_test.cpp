#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(Prefs, TypedSemantics) {
  PreferenceStore s;
  ASSERT_TRUE(s.OpenInMemory());
  EXPECT_EQ(s.GetInt("없음", 7), 7);
  EXPECT_EQ(s.GetString("없음", "기본"), "기본");
  EXPECT_FALSE(s.HasKey("없음"));

  EXPECT_TRUE(s.SetInt("찬스뽑기", 3));
  EXPECT_EQ(s.GetInt("찬스뽑기"), 3);
  EXPECT_EQ(s.GetString("찬스뽑기", "d"), "d");  // an int key read as a string gives the default
  EXPECT_TRUE(s.SetString("찬스뽑기", "글자"));   // a set of the other type replaces it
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
  EXPECT_TRUE(s.DeleteAll());
  EXPECT_FALSE(s.HasKey("찬스뽑기"));
  EXPECT_TRUE(s.All().empty());
}

TEST(Prefs, TransactionsApplyTogetherOrNotAtAll) {
  PreferenceStore s;
  ASSERT_TRUE(s.OpenInMemory());
  ASSERT_TRUE(s.Begin());
  s.SetString("슬롯1이름", "민지");
  s.SetString("사진이름1", "서준");
  s.Rollback();
  EXPECT_FALSE(s.HasKey("슬롯1이름"));
  ASSERT_TRUE(s.Begin());
  s.SetString("슬롯1이름", "민지");
  s.SetString("사진이름1", "서준");
  ASSERT_TRUE(s.Commit());
  EXPECT_EQ(s.GetString("사진이름1"), "서준");
}

TEST_F(PrefsFile, ASetSurvivesTheProcessBeingKilledRightAfterIt) {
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
  EXPECT_TRUE(s.TakeNotice().empty());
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
      {"random bytes", [](const fs::path& f) {
         std::ofstream o(f, std::ios::binary);
         for (int i = 0; i < 5000; ++i) o.put(static_cast<char>((i * 7919) % 251));
       }},
      {"truncated", [](const fs::path& f) {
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

TEST_F(PrefsFile, AHealthyFileIsKeptAsItIs) {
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
}

TEST_F(PrefsFile, ASecondRunningCopyIsRefused) {
  DataDirLock first, second;
  std::string error;
  EXPECT_TRUE(first.Acquire(dir.path(), error));
  EXPECT_FALSE(second.Acquire(dir.path(), error));
  EXPECT_NE(error.find("이미 실행 중"), std::string::npos);
}

}  // namespace

}  // namespace lumi

