// The preference store's file: one SQLite database, "prefs.sqlite" in the save folder, with one
// table of typed entries. Every write is committed at once and a transaction is SQLite's own. The
// journal is a write-ahead log: a commit is whole or absent after the process dies at any moment.
// A synced commit (synchronous=FULL) also waits for the log to reach the disk; a written one
// (synchronous=NORMAL) leaves that to the next synced commit or checkpoint.
//
// The log is copied into the file (a checkpoint, which waits for the disk) by a connection and a
// thread of the store's own once a commit leaves it past kCheckpointPages, rather than by SQLite
// inside that commit: a written commit never waits for the disk. A checkpoint is whole or
// absent after a kill, as a commit is. Should the log still grow past kInlinePages (the thread
// cannot open the file, or cannot keep up), the commit that finds it so checkpoints it itself,
// so the log stays bounded.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/platform_services.h"
#include "app/store_backend.h"

namespace lumi {

namespace fs = std::filesystem;

namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
enum : int { kInt = 0, kString = 1 };
constexpr int kCheckpointPages = 1000;  // SQLite's own mark for a checkpoint
constexpr int kInlinePages = 4000;      // a bound of the log: 16 MiB in pages of 4 KiB

// Why the file cannot be used, as the system would say it, when SQLite did not tell (it reports a
// folder named as the file, a loop of links or a read-only mount as "unable to open").
std::error_code Probe(const fs::path& file) {
  std::error_code ec;
  (void)fs::status(file.parent_path(), ec);
  if (ec) return ec;
  auto st = fs::status(file, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return ec;
  if (fs::is_directory(st)) return std::make_error_code(std::errc::is_a_directory);
  struct statvfs vfs {};
  if (statvfs(file.parent_path().c_str(), &vfs) == 0) {
    if (vfs.f_flag & ST_RDONLY) return std::make_error_code(std::errc::read_only_file_system);
    if (vfs.f_bavail == 0 && vfs.f_blocks > 0) return std::make_error_code(std::errc::no_space_on_device);
  }
  if (fs::exists(st)) {
    int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return {errno, std::generic_category()};
    close(fd);
  }
  return {};
}

// The start-up error for a store SQLite could not open or set up; `rc` is SQLite's code.
StartError OpenError(sqlite3* db, int rc, const fs::path& file, const std::string& words) {
  int sys = db ? sqlite3_system_errno(db) : 0;
  std::error_code ec;
  if ((rc & 0xff) == SQLITE_FULL || sys == ENOSPC)
    ec = std::make_error_code(std::errc::no_space_on_device);
  else if (sys != 0)
    ec = {sys, std::generic_category()};
  if (!ec || ec == std::errc::no_such_file_or_directory) {
    if (std::error_code probed = Probe(file)) ec = probed;
  }
  return StoreError(ec, file, words);
}

std::string Stamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}
}  // namespace

// The thread that checkpoints the log, on a connection of its own, when asked.
class Checkpointer {
 public:
  ~Checkpointer() { Stop(); }
  bool Start(const fs::path& file) {
    // The connection knows the file keeps a log once it has read it.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
      return false;
    }
    stop_ = asked_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  bool running() const { return db_ != nullptr; }
  void Ask() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      asked_ = true;
    }
    wake_.notify_one();
  }
  void Stop() {
    if (!db_) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    sqlite3_close(db_);
    db_ = nullptr;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return asked_ || stop_; });
      if (stop_) return;
      asked_ = false;
      lock.unlock();
      // As much of the log as no reader still needs; the rest at the next request.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
  }

  sqlite3* db_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool asked_ = false, stop_ = false;
};

class SqliteStore : public StoreBackend {
 public:
  ~SqliteStore() override { Close(); }

  // Opens the store of `dir`; false with `error` when there is none to be had.
  bool Open(const fs::path& dir, StoreOpening& opening, StartError& error) {
    opening_ = &opening;
    bool ok = OpenFile(dir, error);
    opening_ = nullptr;
    return ok;
  }

  std::optional<Value> Get(const std::string& key) override;
  bool Has(const std::string& key) override;
  bool Set(const std::string& key, const Value& v, std::string& error) override;
  bool Delete(const std::string& key) override;
  bool DeleteAll(std::string& error) override;
  std::map<std::string, Value> All() override;
  void SetDurability(Durability d) override;
  bool Begin(std::string& error) override {
    Apply();
    return Run(begin_, error);
  }
  bool Commit(std::string& error) override;
  void Rollback(std::string& error) override {
    syncAtCommit_ = false;
    Run(rollback_, error);
  }

 private:
  void Close();
  bool OpenFile(const fs::path& dir, StartError& error);
  bool Exec(const char* sql, std::string& error);
  bool Exec(const char* sql) { return Exec(sql, opening_->lastError); }
  // Runs one of the statements kept prepared, which takes no parsing (a beat comes back to the
  // store after a rest with the caches cold, and SQLite's parser is much of what it would touch).
  bool Run(sqlite3_stmt* st, std::string& error);
  bool Prepare();
  bool CheckHealthy(std::string& why);
  bool Integrity(std::string& result, int& rc);
  void MoveAside(const std::string& why);
  // Sets SQLite's synchronous level to the durability asked for, outside a transaction (SQLite
  // refuses to change it inside one).
  void Apply();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  fs::path file_;
  StoreOpening* opening_ = nullptr;  // what the opening tells, while it lasts
  Durability want_ = Durability::kSynced, applied_ = Durability::kSynced;
  bool syncAtCommit_ = false;  // a written transaction asked to end synced
  Checkpointer checkpointer_;
  // After each commit, with the pages the log holds: in place of SQLite's own checkpoint.
  static int LogGrew(void* self, sqlite3* db, const char* name, int pages);
};

int SqliteStore::LogGrew(void* self, sqlite3* db, const char* name, int pages) {
  auto* store = static_cast<SqliteStore*>(self);
  if (pages >= kInlinePages || (pages >= kCheckpointPages && !store->checkpointer_.running()))
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  else if (pages >= kCheckpointPages)
    store->checkpointer_.Ask();
  return SQLITE_OK;
}

void SqliteStore::SetDurability(Durability d) {
  if (db_ && !sqlite3_get_autocommit(db_)) {
    if (d == Durability::kSynced && applied_ == Durability::kWritten) syncAtCommit_ = true;
    return;
  }
  want_ = d;
}

void SqliteStore::Apply() {
  if (!db_ || want_ == applied_ || !sqlite3_get_autocommit(db_)) return;
  std::string ignored;  // a level that cannot be set leaves the one before
  if (Exec(want_ == Durability::kSynced ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", ignored))
    applied_ = want_;
}

void SqliteStore::Close() {
  checkpointer_.Stop();
  for (auto** st : {&get_, &set_, &del_, &begin_, &commit_, &rollback_}) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool SqliteStore::Exec(const char* sql, std::string& error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

bool SqliteStore::Prepare() {
  return sqlite3_prepare_v2(db_, "SELECT type, value FROM prefs WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
         // An entry that is there is changed where it is: its row keeps its place in the table and
         // the key index is left as it was, so a beat's write dirties the one page of its rows.
         sqlite3_prepare_v2(db_,
                            "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                            -1, &set_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "BEGIN IMMEDIATE", -1, &begin_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "COMMIT", -1, &commit_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "ROLLBACK", -1, &rollback_, nullptr) == SQLITE_OK;
}

bool SqliteStore::Run(sqlite3_stmt* st, std::string& error) {
  if (!st) {
    error = "the store is not open";
    return false;
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool SqliteStore::Integrity(std::string& result, int& rc) {
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(8)", -1, &st, nullptr);
  if (rc != SQLITE_OK) return false;
  result.clear();
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* line = sqlite3_column_text(st, 0);
    if (!result.empty()) result += "; ";
    result += line ? reinterpret_cast<const char*>(line) : "";
  }
  rc = rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
  sqlite3_finalize(st);
  return rc == SQLITE_OK;
}

// Healthy: a database SQLite can read, whose full integrity check passes (the store is small, so
// the check that also reads every index costs little), and which holds either nothing or our one
// table with our columns. A damaged key index over a sound table is rebuilt from the table.
bool SqliteStore::CheckHealthy(std::string& why) {
  std::string result;
  int rc = SQLITE_OK;
  if (!Integrity(result, rc)) {
    why = sqlite3_errmsg(db_);
    return rc != SQLITE_CORRUPT && rc != SQLITE_NOTADB;
  }
  if (result != "ok") {
    why = "integrity check: " + result;
    char* msg = nullptr;
    bool rebuilt = sqlite3_exec(db_, "REINDEX prefs", nullptr, nullptr, &msg) == SQLITE_OK;
    sqlite3_free(msg);
    std::string again;
    if (!rebuilt || !Integrity(again, rc) || again != "ok") return false;
    opening_->lastError = "the key index was damaged and is rebuilt from the table (" + why + ")";
  }
  sqlite3_stmt* st = nullptr;
  // Which tables are there?
  if (sqlite3_prepare_v2(db_, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) != SQLITE_OK) {
    why = sqlite3_errmsg(db_);
    return false;
  }
  bool ours = false, foreign = false;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (name == "prefs")
      ours = true;
    else if (name.compare(0, 7, "sqlite_") != 0)
      foreign = true;
  }
  sqlite3_finalize(st);
  if (foreign && !ours) {
    why = "the file holds another program's tables";
    return false;
  }
  if (ours) {
    st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs LIMIT 0", -1, &st, nullptr);
    bool columns = st != nullptr;
    sqlite3_finalize(st);
    if (!columns) {
      why = "the prefs table has other columns";
      return false;
    }
  }
  return true;
}

void SqliteStore::MoveAside(const std::string& why) {
  Close();
  fs::path aside = file_;
  aside += ".damaged-" + Stamp();
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    fs::path from = file_, to = aside;
    from += suffix;
    to += suffix;
    if (fs::exists(from, ec)) fs::rename(from, to, ec);
  }
  opening_->notice = "저장 파일이 손상되어 따로 보관하고 새로 시작합니다. (" + aside.filename().string() + ")";
  opening_->lastError = why;
}

bool SqliteStore::OpenFile(const fs::path& dir, StartError& error) {
  StoreOpening& opening = *opening_;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = StoreError(ec, dir);
    return false;
  }
  file_ = opening.file = dir / "prefs.sqlite";
  for (int attempt = 0; attempt < 2; ++attempt) {
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      error = OpenError(db_, rc, file_, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
      Close();
      return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    std::string why;
    bool healthy = CheckHealthy(why);
    if (healthy && Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") && Exec(kSchema) && Prepare()) {
      checkpointer_.Start(file_);
      sqlite3_wal_hook(db_, &SqliteStore::LogGrew, this);
      return true;
    }
    if (healthy) {
      // Not damage we can recognise (a read-only folder, a full disk): keep the file as it is.
      int code = sqlite3_extended_errcode(db_);
      if ((code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB) {
        error = OpenError(db_, code, file_, opening.lastError.empty() ? sqlite3_errmsg(db_) : opening.lastError);
        Close();
        return false;
      }
      why = sqlite3_errmsg(db_);
    }
    if (attempt == 0) MoveAside(why);
  }
  error = StoreError({}, dir, "cannot start a fresh store");
  return false;
}

std::optional<StoreBackend::Value> SqliteStore::Get(const std::string& key) {
  if (!get_) return std::nullopt;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::optional<Value> v;
  if (sqlite3_step(get_) == SQLITE_ROW) {
    int type = sqlite3_column_int(get_, 0);
    if (type == kInt) {
      v = static_cast<int32_t>(sqlite3_column_int64(get_, 1));
    } else if (type == kString) {
      const void* p = sqlite3_column_blob(get_, 1);
      int n = sqlite3_column_bytes(get_, 1);
      v = p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
    }
  }
  sqlite3_reset(get_);
  return v;
}

bool SqliteStore::Has(const std::string& key) {
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool has = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return has;
}

bool SqliteStore::Set(const std::string& key, const Value& v, std::string& error) {
  if (!set_) {
    error = "the store is not open";
    return false;
  }
  Apply();
  sqlite3_reset(set_);
  // The key and the value are read where they are (no copy): they outlive the statement's step,
  // and every write binds both again.
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (auto* i = std::get_if<int32_t>(&v)) {
    sqlite3_bind_int(set_, 2, kInt);
    sqlite3_bind_int64(set_, 3, *i);
  } else {
    const std::string& s = std::get<std::string>(v);
    sqlite3_bind_int(set_, 2, kString);
    sqlite3_bind_text(set_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  const bool ok = Run(set_, error);
  sqlite3_clear_bindings(set_);
  return ok;
}

bool SqliteStore::Delete(const std::string& key) {
  if (!del_) return false;
  Apply();
  sqlite3_reset(del_);
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(del_);
  sqlite3_reset(del_);
  return rc == SQLITE_DONE;
}

bool SqliteStore::DeleteAll(std::string& error) {
  if (!db_) return false;
  Apply();
  return Exec("DELETE FROM prefs", error);
}

std::map<std::string, StoreBackend::Value> SqliteStore::All() {
  std::map<std::string, Value> out;
  if (!db_) return out;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs ORDER BY key", -1, &st, nullptr) != SQLITE_OK)
    return out;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const void* k = sqlite3_column_blob(st, 0);
    std::string key(static_cast<const char*>(k), static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    if (sqlite3_column_int(st, 1) == kInt) {
      out.emplace(key, static_cast<int32_t>(sqlite3_column_int64(st, 2)));
    } else {
      const void* p = sqlite3_column_blob(st, 2);
      out.emplace(key,
                  p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))
                    : std::string());
    }
  }
  sqlite3_finalize(st);
  return out;
}

bool SqliteStore::Commit(std::string& error) {
  const bool sync = std::exchange(syncAtCommit_, false);
  if (Run(commit_, error)) {
    // A checkpoint takes the log onto the disk before it copies it into the file.
    std::string ignored;
    if (sync) Exec("PRAGMA wal_checkpoint(PASSIVE)", ignored);
    return true;
  }
  // The commit's own reason is the one to report; a rollback is needed only where the failed
  // commit left the transaction open.
  std::string ignored;
  if (!sqlite3_get_autocommit(db_)) Run(rollback_, ignored);
  return false;
}

std::unique_ptr<StoreBackend> OpenStoreBackend(const fs::path& dir, StoreOpening& opening, StartError& error) {
  // SQLite's count of its memory takes a lock and a shared counter at every allocation; nothing
  // here reads it. Set before SQLite starts (once in the process; later it is refused, and that
  // is harmless).
  static const bool counted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)counted;
  auto store = std::make_unique<SqliteStore>();
  if (!store->Open(dir, opening, error)) return nullptr;
  return store;
}

}  // namespace lumi
