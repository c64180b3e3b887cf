// The preference store: persistent key-value entries of 32-bit ints and strings in one SQLite
// file. Every write is committed at once; a multi-key update can be one transaction.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/start_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace lumi {

class PreferenceStore {
 public:
  using Value = std::variant<int32_t, std::string>;

  PreferenceStore();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Opens (creating the folder and the file as needed) "prefs.sqlite" in `dir`. A file that
  // SQLite reports corrupt or not a database, whose integrity check fails (and is not mended by
  // rebuilding its key index), or that holds a foreign schema is moved aside (never deleted) and
  // a fresh store started; `Notice()` then says so once. Returns false (with `error`: why, as the
  // system says it) only when no store can be had at all.
  bool Open(const std::filesystem::path& dir, StartError& error);
  bool Open(const std::filesystem::path& dir, std::string& error);
  // An in-memory store (tests).
  bool OpenInMemory();
  void Close();
#if defined(__EMSCRIPTEN__)
  bool IsOpen() const { return web_open_; }
#else
  bool IsOpen() const { return db_ != nullptr; }
#endif
  std::filesystem::path File() const { return file_; }

  int32_t GetInt(const std::string& key, int32_t def = 0);
  std::string GetString(const std::string& key, const std::string& def = "");
  bool HasKey(const std::string& key);
  // Return false when the write did not reach the file (the game then says so and keeps going).
  bool SetInt(const std::string& key, int32_t v);
  bool SetString(const std::string& key, const std::string& v);
  bool DeleteKey(const std::string& key);
  bool DeleteAll();
  std::map<std::string, Value> All();

  // A transaction: writes inside it become visible to other processes all together or not at all.
  bool Begin();
  bool Commit();
  void Rollback();

  // A one-time message for the player (the store was damaged and put aside), then empty.
  std::string TakeNotice();
  const std::string& LastError() const { return last_error_; }

 private:
  bool Exec(const char* sql);
  bool Prepare();
  bool SetValue(const std::string& key, const Value& v);
  bool CheckHealthy(std::string& why);
  bool Integrity(std::string& result, int& rc);
  void MoveAside(const std::string& why);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  std::filesystem::path file_;
  std::string notice_;
  std::string last_error_;
  int depth_ = 0;
#if defined(__EMSCRIPTEN__)
  // The web build keeps the entries in the browser's storage (frontends/web/web_prefs.cpp).
  std::map<std::string, std::optional<Value>> pending_;  // writes of the open transaction
  bool web_open_ = false;
#endif
};

// The game's calls into the store of the running engine.
namespace PlayerPrefs {
int32_t GetInt(const std::string& key, int32_t def = 0);
std::string GetString(const std::string& key, const std::string& def = "");
bool HasKey(const std::string& key);
bool SetInt(const std::string& key, int32_t v);
bool SetString(const std::string& key, const std::string& v);
bool DeleteKey(const std::string& key);
bool DeleteAll();

// Writes made while it lives are one transaction, committed by Commit(); rolled back otherwise.
class Transaction {
 public:
  Transaction();
  ~Transaction();
  bool Commit();

 private:
  bool open_ = false;
};
}  // namespace PlayerPrefs

}  // namespace lumi
