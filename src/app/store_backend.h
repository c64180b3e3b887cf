// Where the preference store keeps its entries: one backend per kind of storage. The store
// (app/prefs.h) holds what is the same everywhere (nesting of transactions, the player's notice,
// the last error); a backend only reads and writes. The in-memory backend is here; the file and
// browser backends are in the platform folders (platform/posix, platform/web), which also supply
// `OpenStoreBackend` (app/platform_services.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace lumi {

class StoreBackend {
 public:
  using Value = std::variant<int32_t, std::string>;
  virtual ~StoreBackend() = default;

  // The entry of `key`, nullopt when there is none or it is in a form the store does not know.
  virtual std::optional<Value> Get(const std::string& key) = 0;
  // Whether an entry of `key` is there, in whatever form.
  virtual bool Has(const std::string& key) = 0;
  // Writes fail with `error` set; a write inside a transaction may land only at its commit.
  virtual bool Set(const std::string& key, const Value& v, std::string& error) = 0;
  virtual bool Delete(const std::string& key) = 0;
  virtual bool DeleteAll(std::string& error) = 0;
  virtual std::map<std::string, Value> All() = 0;

  // How far a commit goes before it returns. kSynced: onto the disk itself, so that it outlives a
  // power cut. kWritten: into the system's hands, so that it outlives the process being killed at
  // any moment, though not a power cut; the next synced commit takes it onto the disk too. Told
  // before the outermost Begin (or an autocommitted write), and kSynced again after its end; told
  // kSynced inside a kWritten transaction, that transaction ends synced. A backend that makes no
  // difference keeps every commit as it always does.
  enum class Durability { kSynced, kWritten };
  virtual void SetDurability(Durability) {}

  // The outermost transaction only (the store counts the nested ones).
  virtual bool Begin(std::string& error) = 0;
  virtual bool Commit(std::string& error) = 0;
  virtual void Rollback(std::string& error) = 0;
};

// What opening a backend tells besides the backend itself.
struct StoreOpening {
  std::filesystem::path file;  // where the entries are kept
  std::string notice;          // a one-time message for the player (the store was put aside)
  std::string lastError;       // what went wrong on the way, for the log
};

// Entries in the process's memory, gone with it (tests, and a game started without a data folder).
class MemoryStore : public StoreBackend {
 public:
  std::optional<Value> Get(const std::string& key) override;
  bool Has(const std::string& key) override;
  bool Set(const std::string& key, const Value& v, std::string& error) override;
  bool Delete(const std::string& key) override;
  bool DeleteAll(std::string& error) override;
  std::map<std::string, Value> All() override;
  bool Begin(std::string& error) override;
  bool Commit(std::string& error) override;
  void Rollback(std::string& error) override;

 private:
  std::map<std::string, Value> entries_;
  std::optional<std::map<std::string, Value>> before_;  // the entries as the transaction found them
};

}  // namespace lumi
