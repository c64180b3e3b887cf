/*
 * Holds the entries in a map in memory and makes transactions from a whole copy: Begin saves one,
 * Commit discards it and Rollback puts it back.
 */
#include "app/store_backend.h"

namespace lumi {

std::optional<StoreBackend::Value> MemoryStore::Get(const std::string& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  return it->second;
}

bool MemoryStore::Has(const std::string& key) { return entries_.count(key) > 0; }

bool MemoryStore::Set(const std::string& key, const Value& v, std::string&) {
  entries_[key] = v;
  return true;
}

bool MemoryStore::Delete(const std::string& key) {
  // Erasing an absent key does nothing and still reports success.
  entries_.erase(key);
  return true;
}

bool MemoryStore::DeleteAll(std::string&) {
  entries_.clear();
  return true;
}

std::map<std::string, StoreBackend::Value> MemoryStore::All() { return entries_; }

bool MemoryStore::Begin(std::string&) {
  before_ = entries_;
  return true;
}

bool MemoryStore::Commit(std::string&) {
  before_.reset();
  return true;
}

void MemoryStore::Rollback(std::string&) {
  // With no Begin before it, there is no copy and the entries stay.
  if (before_) entries_ = std::move(*before_);
  before_.reset();
}

}  // namespace lumi
