// The game's calls into the store of the running engine.
#include "app/engine.h"
#include "app/prefs.h"

namespace lumi {

namespace PlayerPrefs {
namespace {
// Null while no engine is current; reads then give the caller's default and writes return false.
PreferenceStore* Store() {
  Engine* e = Engine::Current();
  return e ? &e->prefs() : nullptr;
}
}  // namespace
int32_t GetInt(const std::string& key, int32_t def) {
  auto* s = Store();
  return s ? s->GetInt(key, def) : def;
}
std::string GetString(const std::string& key, const std::string& def) {
  auto* s = Store();
  return s ? s->GetString(key, def) : def;
}
bool HasKey(const std::string& key) {
  auto* s = Store();
  return s && s->HasKey(key);
}
bool SetInt(const std::string& key, int32_t v) {
  auto* s = Store();
  return s && s->SetInt(key, v);
}
bool SetString(const std::string& key, const std::string& v) {
  auto* s = Store();
  return s && s->SetString(key, v);
}
bool DeleteKey(const std::string& key) {
  auto* s = Store();
  return s && s->DeleteKey(key);
}
bool DeleteAll() {
  auto* s = Store();
  return s && s->DeleteAll();
}

// When Begin fails, open_ stays false, so Commit returns false and the destructor leaves the store
// alone.
Transaction::Transaction(PreferenceStore::Durability durability) {
  auto* s = Store();
  open_ = s && s->Begin(durability);
}
// Rollback ends the whole nest, so an inner transaction dropped without Commit takes the outer one
// with it.
Transaction::~Transaction() {
  if (open_)
    if (auto* s = Store()) s->Rollback();
}
bool Transaction::Commit() {
  if (!open_) return false;
  // Cleared before the store is asked, so the destructor never rolls back after a Commit, even one
  // that failed.
  open_ = false;
  auto* s = Store();
  return s && s->Commit();
}
}  // namespace PlayerPrefs

}  // namespace lumi
