/*
 * Passes typed reads and writes to the one backend the store owns, and counts nested transactions
 * so that the backend sees only the outermost Begin and Commit. Each way of opening goes through
 * Close first, which drops the previous backend and its depth. Without a backend, reads fall back
 * to the default or an empty map, and writes return false.
 */
#include "app/prefs.h"

#include "app/platform_services.h"

namespace lumi {

PreferenceStore::PreferenceStore() = default;
PreferenceStore::~PreferenceStore() { Close(); }

void PreferenceStore::Close() {
  backend_.reset();
  depth_ = 0;
}

bool PreferenceStore::Open(const std::filesystem::path& dir, std::string& error) {
  StartError e;
  bool ok = Open(dir, e);
  if (!ok) error = e.message;
  return ok;
}

bool PreferenceStore::Open(const std::filesystem::path& dir, StartError& error) {
  Close();
  StoreOpening opening;
  backend_ = OpenStoreBackend(dir, opening, error);
  file_ = opening.file;
  // An opening without a notice keeps an earlier one that nobody has taken yet.
  if (!opening.notice.empty()) notice_ = opening.notice;
  if (!opening.lastError.empty()) last_error_ = opening.lastError;
  return backend_ != nullptr;
}

bool PreferenceStore::OpenInMemory() {
  OpenWith(std::make_unique<MemoryStore>());
  return true;
}

void PreferenceStore::OpenWith(std::unique_ptr<StoreBackend> backend) {
  Close();
  file_.clear();
  backend_ = std::move(backend);
}

// A key that holds a string gives def here, although HasKey still reports it.
int32_t PreferenceStore::GetInt(const std::string& key, int32_t def) {
  if (!backend_) return def;
  auto v = backend_->Get(key);
  if (v)
    if (auto* i = std::get_if<int32_t>(&*v)) return *i;
  return def;
}

std::string PreferenceStore::GetString(const std::string& key, const std::string& def) {
  if (!backend_) return def;
  auto v = backend_->Get(key);
  if (v)
    if (auto* s = std::get_if<std::string>(&*v)) return *s;
  return def;
}

bool PreferenceStore::HasKey(const std::string& key) { return backend_ && backend_->Has(key); }

bool PreferenceStore::SetValue(const std::string& key, const Value& v) {
  if (!backend_) {
    last_error_ = "the store is not open";
    return false;
  }
  return backend_->Set(key, v, last_error_);
}

bool PreferenceStore::SetInt(const std::string& key, int32_t v) { return SetValue(key, v); }
bool PreferenceStore::SetString(const std::string& key, const std::string& v) { return SetValue(key, v); }
bool PreferenceStore::DeleteKey(const std::string& key) { return backend_ && backend_->Delete(key); }
bool PreferenceStore::DeleteAll() { return backend_ && backend_->DeleteAll(last_error_); }

std::map<std::string, PreferenceStore::Value> PreferenceStore::All() {
  return backend_ ? backend_->All() : std::map<std::string, Value>();
}

bool PreferenceStore::Begin(Durability durability) {
  if (!backend_) return false;
  // A nested Begin can only raise the durability: kSynced inside kWritten makes the whole
  // transaction synced, while kWritten inside kSynced changes nothing.
  if (depth_++ > 0) {
    if (durability == Durability::kSynced) backend_->SetDurability(durability);
    return true;
  }
  backend_->SetDurability(durability);
  if (!backend_->Begin(last_error_)) {
    // Undoes the count made above, so the next Begin is again an outermost one.
    depth_ = 0;
    backend_->SetDurability(Durability::kSynced);
    return false;
  }
  return true;
}

bool PreferenceStore::Commit() {
  if (!backend_ || depth_ == 0) return false;
  // After two Begins the first Commit takes the depth from 2 to 1 and returns true with nothing
  // committed yet; the second reaches the backend.
  if (--depth_ > 0) return true;
  const bool ok = backend_->Commit(last_error_);
  backend_->SetDurability(Durability::kSynced);
  return ok;
}

// Drops any depth straight to 0, so a Commit still due from an outer level returns false.
void PreferenceStore::Rollback() {
  if (!backend_ || depth_ == 0) return;
  depth_ = 0;
  backend_->Rollback(last_error_);
  backend_->SetDurability(Durability::kSynced);
}

std::string PreferenceStore::TakeNotice() {
  std::string n;
  n.swap(notice_);
  return n;
}

}  // namespace lumi
