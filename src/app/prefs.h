// The preference store: persistent key-value entries of 32-bit ints and strings, kept by a
// backend (app/store_backend.h): a SQLite file on the desktop, the browser's storage on the web,
// the process's memory in tests. Every write is committed at once; a multi-key update can be one
// transaction.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/start_error.h"
#include "app/store_backend.h"

namespace lumi {

class PreferenceStore {
 public:
  using Value = StoreBackend::Value;

  PreferenceStore();
  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Opens the store of the save folder `dir` the platform's way: on the desktop "prefs.sqlite" in
  // `dir` (creating the folder and the file as needed). A file that SQLite reports corrupt or not
  // a database, whose integrity check fails (and is not mended by rebuilding its key index), or
  // that holds a foreign schema is moved aside (never deleted) and a fresh store started;
  // `TakeNotice()` then says so once. Returns false (with `error`: why, as the system says it)
  // only when no store can be had at all.
  bool Open(const std::filesystem::path& dir, StartError& error);
  bool Open(const std::filesystem::path& dir, std::string& error);
  // A store in the process's memory (tests, and a game started without a save folder).
  bool OpenInMemory();
  // A store over a backend of the caller's.
  void OpenWith(std::unique_ptr<StoreBackend> backend);
  void Close();
  bool IsOpen() const { return backend_ != nullptr; }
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
  // Its durability (app/store_backend.h) is the outermost one's, or kSynced when any asks for it.
  using Durability = StoreBackend::Durability;
  bool Begin(Durability durability = Durability::kSynced);
  bool Commit();
  void Rollback();

  // A one-time message for the player (the store was damaged and put aside), then empty.
  std::string TakeNotice();
  const std::string& LastError() const { return last_error_; }

 private:
  bool SetValue(const std::string& key, const Value& v);

  std::unique_ptr<StoreBackend> backend_;
  std::filesystem::path file_;
  std::string notice_;
  std::string last_error_;
  int depth_ = 0;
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
// A kWritten transaction outlives the process killed at any moment but may be lost to a power
// cut (what is written again soon, such as the date's beat); every other write waits for the disk.
class Transaction {
 public:
  explicit Transaction(PreferenceStore::Durability durability = PreferenceStore::Durability::kSynced);
  ~Transaction();
  bool Commit();

 private:
  bool open_ = false;
};
}  // namespace PlayerPrefs

}  // namespace lumi
