#include "app/prefs.h"

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <chrono>
#include <ctime>
#include <system_error>

#include "app/engine.h"

namespace lumi {

// The web build has its own store over the browser's storage (frontends/web/web_prefs.cpp).
#if !defined(__EMSCRIPTEN__)
namespace fs = std::filesystem;

namespace {
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
enum : int { kInt = 0, kString = 1 };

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
  if ((rc & 0xff) == SQLITE_FULL || sys == ENOSPC) ec = std::make_error_code(std::errc::no_space_on_device);
  else if (sys != 0) ec = {sys, std::generic_category()};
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

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { Close(); }

void PreferenceStore::Close() {
  for (auto** st : {&get_, &set_, &del_}) {
    if (*st) sqlite3_finalize(*st);
    *st = nullptr;
  }
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
  depth_ = 0;
}

bool PreferenceStore::Exec(const char* sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    last_error_ = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

bool PreferenceStore::Prepare() {
  return sqlite3_prepare_v2(db_, "SELECT type, value FROM prefs WHERE key = ?1", -1, &get_, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)", -1, &set_,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) == SQLITE_OK;
}

bool PreferenceStore::OpenInMemory() {
  Close();
  file_.clear();
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return false;
  return Exec(kSchema) && Prepare();
}

// The first lines of the full integrity check ("ok" for a sound file); false when the check
// itself could not run (`rc` then holds SQLite's code).
bool PreferenceStore::Integrity(std::string& result, int& rc) {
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
bool PreferenceStore::CheckHealthy(std::string& why) {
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
    last_error_ = "the key index was damaged and is rebuilt from the table (" + why + ")";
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
    if (name == "prefs") ours = true;
    else if (name.compare(0, 7, "sqlite_") != 0) foreign = true;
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

void PreferenceStore::MoveAside(const std::string& why) {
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
  notice_ = "저장 파일이 손상되어 따로 보관하고 새로 시작합니다. (" + aside.filename().string() + ")";
  last_error_ = why;
}

bool PreferenceStore::Open(const fs::path& dir, std::string& error) {
  StartError e;
  bool ok = Open(dir, e);
  if (!ok) error = e.message;
  return ok;
}

bool PreferenceStore::Open(const fs::path& dir, StartError& error) {
  Close();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    error = StoreError(ec, dir);
    return false;
  }
  file_ = dir / "prefs.sqlite";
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
    if (healthy && Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") && Exec(kSchema) &&
        Prepare())
      return true;
    if (healthy) {
      // Not damage we can recognise (a read-only folder, a full disk): keep the file as it is.
      int code = sqlite3_extended_errcode(db_);
      if ((code & 0xff) != SQLITE_CORRUPT && (code & 0xff) != SQLITE_NOTADB) {
        error = OpenError(db_, code, file_, last_error_.empty() ? sqlite3_errmsg(db_) : last_error_);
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

int32_t PreferenceStore::GetInt(const std::string& key, int32_t def) {
  if (!get_) return def;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int32_t v = def;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_int(get_, 0) == kInt)
    v = static_cast<int32_t>(sqlite3_column_int64(get_, 1));
  sqlite3_reset(get_);
  return v;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) {
  if (!get_) return def;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  std::string v = def;
  if (sqlite3_step(get_) == SQLITE_ROW && sqlite3_column_int(get_, 0) == kString) {
    const void* p = sqlite3_column_blob(get_, 1);
    int n = sqlite3_column_bytes(get_, 1);
    v = p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
  }
  sqlite3_reset(get_);
  return v;
}

bool PreferenceStore::HasKey(const std::string& key) {
  if (!get_) return false;
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool has = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return has;
}

bool PreferenceStore::SetValue(const std::string& key, const Value& v) {
  if (!set_) {
    last_error_ = "the store is not open";
    return false;
  }
  sqlite3_reset(set_);
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (auto* i = std::get_if<int32_t>(&v)) {
    sqlite3_bind_int(set_, 2, kInt);
    sqlite3_bind_int64(set_, 3, *i);
  } else {
    const std::string& s = std::get<std::string>(v);
    sqlite3_bind_int(set_, 2, kString);
    sqlite3_bind_text(set_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  int rc = sqlite3_step(set_);
  sqlite3_reset(set_);
  if (rc != SQLITE_DONE) {
    last_error_ = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool PreferenceStore::SetInt(const std::string& key, int32_t v) { return SetValue(key, v); }
bool PreferenceStore::SetString(const std::string& key, const std::string& v) { return SetValue(key, v); }

bool PreferenceStore::DeleteKey(const std::string& key) {
  if (!del_) return false;
  sqlite3_reset(del_);
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(del_);
  sqlite3_reset(del_);
  return rc == SQLITE_DONE;
}

bool PreferenceStore::DeleteAll() { return db_ && Exec("DELETE FROM prefs"); }

std::map<std::string, PreferenceStore::Value> PreferenceStore::All() {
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
      out.emplace(key, p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(st, 2)))
                         : std::string());
    }
  }
  sqlite3_finalize(st);
  return out;
}

bool PreferenceStore::Begin() {
  if (!db_) return false;
  if (depth_++ > 0) return true;
  if (!Exec("BEGIN IMMEDIATE")) {
    depth_ = 0;
    return false;
  }
  return true;
}

bool PreferenceStore::Commit() {
  if (!db_ || depth_ == 0) return false;
  if (--depth_ > 0) return true;
  if (Exec("COMMIT")) return true;
  // The commit's own reason is the one to report; a rollback is needed only where the failed
  // commit left the transaction open.
  std::string why = last_error_;
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
  last_error_ = why;
  return false;
}

void PreferenceStore::Rollback() {
  if (!db_ || depth_ == 0) return;
  depth_ = 0;
  Exec("ROLLBACK");
}

std::string PreferenceStore::TakeNotice() {
  std::string n;
  n.swap(notice_);
  return n;
}

#endif  // !__EMSCRIPTEN__

namespace PlayerPrefs {
namespace {
PreferenceStore* Store() {
  Engine* e = Engine::Current();
  return e ? &e->prefs() : nullptr;
}
}  // namespace
int32_t GetInt(const std::string& key, int32_t def) { auto* s = Store(); return s ? s->GetInt(key, def) : def; }
std::string GetString(const std::string& key, const std::string& def) {
  auto* s = Store();
  return s ? s->GetString(key, def) : def;
}
bool HasKey(const std::string& key) { auto* s = Store(); return s && s->HasKey(key); }
bool SetInt(const std::string& key, int32_t v) { auto* s = Store(); return s && s->SetInt(key, v); }
bool SetString(const std::string& key, const std::string& v) { auto* s = Store(); return s && s->SetString(key, v); }
bool DeleteKey(const std::string& key) { auto* s = Store(); return s && s->DeleteKey(key); }
bool DeleteAll() { auto* s = Store(); return s && s->DeleteAll(); }

Transaction::Transaction() {
  auto* s = Store();
  open_ = s && s->Begin();
}
Transaction::~Transaction() {
  if (open_)
    if (auto* s = Store()) s->Rollback();
}
bool Transaction::Commit() {
  if (!open_) return false;
  open_ = false;
  auto* s = Store();
  return s && s->Commit();
}
}  // namespace PlayerPrefs

}  // namespace lumi
