// The real game started on a damaged preference store: it starts, tells the player once (the
// notice is in the first `dump`'s log and in no later one, nor after a restart), keeps the
// damaged file aside unchanged, and goes on with a fresh store that keeps what is saved next.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <random>

#include "app/prefs.h"
#include "reliability.h"

namespace lumi {
namespace {

using testing::json;
using testing::fs::path;

// Only the beginning of the message, matched against the log. The checks that it is absent mean
// something only because the first dump must contain it.
constexpr const char* kNotice = "저장 파일이 손상되어";

// Reads in binary mode so that comparisons are byte for byte. A file that can't be opened gives an
// empty string, so the test asserts that the file exists first.
std::string Bytes(const path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A store as the game leaves it: twelve saved slots and the other entries, closed cleanly.
void WriteStore(const path& dir) {
  // The store lives only inside this function, so it is gone before a case starts to damage its
  // file.
  PreferenceStore s;
  std::string e;
  ASSERT_TRUE(s.Open(dir, e)) << e;
  const std::string answers = answers::Encode({"하나", "둘", "셋", "넷", "다섯", "여섯", "일곱", "여덟", "아홉"});
  s.SetString(slots::kAnswersKey, answers);
  s.SetInt("찬스뽑기", 4);
  for (int n = 1; n <= slots::kCount; ++n) {
    s.Begin();
    // The long filler makes the file bigger. The page cuts below need more than 4096 bytes, since
    // resize_file would lengthen a shorter file with zeros.
    s.SetString(slots::NameKey(n), "이름" + std::to_string(n) + std::string(200, 'x'));
    s.SetString(slots::AnswerKey(n), answers);
    s.SetString(slots::PictureNameKey(n), "서준");
    s.SetString(slots::TypeCodeKey(n), "11");
    s.Commit();
  }
}

// Keeps the leading fraction of the file, rounded down: 12289 bytes at 0.5 leave 6144. The cut may
// fall inside a page.
void Truncate(const path& f, double part) {
  testing::fs::resize_file(f, static_cast<std::uintmax_t>(static_cast<double>(testing::fs::file_size(f)) * part));
}

// sqlite3_open creates a missing file, so on an empty directory this makes a sound SQLite database
// whose tables are not the store's.
void Sql(const path& f, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(ReliabilityStore, TheGameStartsOnADamagedStoreTellsOnceAndKeepsTheFileAside) {
  struct Case {
    const char* what;
    // Gets the directory for WriteStore and the file to damage; it must leave something at that
    // file path.
    std::function<void(const path& dir, const path& file)> damage;
  } cases[] = {
      {"cut after its header",
       [](const path& d, const path& f) {
         WriteStore(d);
         // An SQLite header is 100 bytes long, so it survives whole while the rest of its page is
         // lost.
         testing::fs::resize_file(f, 100);
       }},
      {"cut after its first page",
       [](const path& d, const path& f) {
         WriteStore(d);
         testing::fs::resize_file(f, 4096);
       }},
      {"cut in half",
       [](const path& d, const path& f) {
         WriteStore(d);
         Truncate(f, 0.5);
       }},
      {"cut by its last page",
       [](const path& d, const path& f) {
         WriteStore(d);
         testing::fs::resize_file(f, testing::fs::file_size(f) - 4096);
       }},
      {"random bytes",
       [](const path&, const path& f) {
         // The fixed seed gives the same bytes on every run, so a failure can be repeated.
         std::mt19937 rng(3);
         std::ofstream o(f, std::ios::binary);
         for (int i = 0; i < 64 * 1024; ++i) o.put(static_cast<char>(rng()));
       }},
      {"random bytes after a valid header",
       [](const path& d, const path& f) {
         WriteStore(d);
         std::string b = Bytes(f);
         std::mt19937 rng(4);
         // Starting at byte 100 leaves the header intact, so the file still looks like a database
         // until its pages are read.
         for (std::size_t i = 100; i < b.size(); ++i) b[i] = static_cast<char>(rng());
         std::ofstream(f, std::ios::binary) << b;
       }},
      {"another program's tables",
       [](const path&, const path& f) {
         Sql(f, "CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1);");
       }},
      {"our table with other columns",
       [](const path&, const path& f) {
         // Nothing is corrupt here: the table name matches, and only the columns give it away.
         Sql(f, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('슬롯1이름', x'00');");
       }},
      {"a text file", [](const path&, const path& f) { std::ofstream(f) << "{\"슬롯1이름\": \"하늘\"}\n"; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const path file = dir.path() / "prefs.sqlite";
    c.damage(dir.path(), file);
    ASSERT_TRUE(testing::fs::exists(file));
    // Taken before the game starts, to compare with the file it puts aside.
    const std::string damaged = Bytes(file);

    {
      // The block ends the first process before the directory is examined and a second one starts
      // on it.
      testing::ProtocolClient game({"--seed", "5"}, dir.path().string());
      json first = game.Send("dump");
      ASSERT_TRUE(first.is_object()) << "the game did not start";
      EXPECT_EQ(first["scene"], "메인화면");
      EXPECT_TRUE(testing::Logged(first, kNotice)) << first["log"].dump();
      // The fresh store works: a result saved into a slot is there after a restart.
      ASSERT_EQ(testing::PlayToResult(game), "");
      EXPECT_FALSE(testing::Logged(game.Send("dump"), kNotice)) << "told twice";
      for (const char* line : {"tap @ResultPrint.SaveButton", "tap @ResultPrint.SaveButton12",
                               "type @ResultPrint.inputField 새이름", "tap @ResultPrint.SaveNowButton"})
        ASSERT_TRUE(testing::IsOk(game.Send(line))) << line;
      EXPECT_TRUE(testing::IsOk(game.Send("quit")));
      EXPECT_EQ(game.Wait(), 0);
    }

    std::vector<path> aside;
    // The name must begin with the prefix. SQLite's -wal and -shm companions are skipped, so one
    // damaged store counts once.
    for (auto& e : testing::fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind("prefs.sqlite.damaged-", 0) == 0 &&
          e.path().filename().string().find("-wal") == std::string::npos &&
          e.path().filename().string().find("-shm") == std::string::npos)
        aside.push_back(e.path());
    ASSERT_EQ(aside.size(), 1u);
    // Compared inside EXPECT_TRUE, so a failure doesn't print the binary contents.
    EXPECT_TRUE(Bytes(aside[0]) == damaged) << "the damaged file was changed";

    testing::ProtocolClient again({}, dir.path().string());
    json d = again.Send("dump");
    EXPECT_FALSE(testing::Logged(d, kNotice)) << "told again after a restart";
    std::vector<std::string> problems;
    auto slots = testing::ReadSlots(again.Send("prefs"), problems);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    // Must stop the test here, because the next line dereferences the slot.
    ASSERT_TRUE(slots[12].has_value());
    EXPECT_EQ(slots[12]->name, "새이름");
    // WriteStore fills all twelve slots, so a name in slots 1 to 11 would mean old data had leaked
    // into the fresh store.
    for (int n = 1; n < 12; ++n) EXPECT_FALSE(slots[n].has_value()) << n;
    again.Send("quit");
    EXPECT_EQ(again.Wait(), 0);
  }
}

}  // namespace
}  // namespace lumi
