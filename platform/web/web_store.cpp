// The preference store of the web build: the same typed entries as the SQLite store, kept in the
// browser's local storage under "lumicel/<key>". Every write goes to the storage at once; a
// transaction's writes are applied together in one step and undone together when one fails.
// Where the browser refuses its storage (blocked site data), the entries live in the page's
// memory for this visit and the player is told once.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/platform_services.h"
#include "app/store_backend.h"

// --- the browser side: one object on the module, shared by the calls below
EM_JS(int, lumi_store_open, (int memory_only), {
  var prefix = "lumicel/";
  var storage = null;
  if (!memory_only) {
    try {
      storage = globalThis.localStorage || null;
      if (storage) {
        var probe = "lumicel:probe";
        storage.setItem(probe, "1");
        storage.removeItem(probe);
      }
    } catch (e) {
      storage = null;
    }
  }
  var browser = storage != null;
  if (!browser) {
    var map = new Map();
    storage = {getItem : function(k){return map.has(k) ? map.get(k) : null;
  }
  , setItem : function(k, v) { map.set(k, String(v)); }
  , removeItem : function(k) { map.delete(k); }
  , key : function(i) { return Array.from(map.keys())[i] || null; }
  , get length() { return map.size; }
    };
}
Module.lumiStore = {prefix : prefix, storage : storage, keys : function(){var out = [];
for (var i = 0; i < storage.length; ++i) {
  var k = storage.key(i);
  if (k != null && k.startsWith(prefix)) out.push(k.substring(prefix.length));
}
return out;
}
}
;
return browser ? 1 : 0;
});

// Returns a malloc'ed copy of the raw entry, or null when there is none.
EM_JS(char*, lumi_store_get, (const char* key), {
  var v = Module.lumiStore.storage.getItem(Module.lumiStore.prefix + UTF8ToString(key));
  if (v == null) return 0;
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// Applies [[key, raw or null], ...] as one step: on a failure (storage full) the entries written
// so far get their old values back. Returns 1 when every write landed.
EM_JS(int, lumi_store_apply, (const char* ops_json), {
  var st = Module.lumiStore, ops = JSON.parse(UTF8ToString(ops_json)), undo = [];
  try {
    for (var i = 0; i < ops.length; ++i) {
      var k = st.prefix + ops[i][0];
      undo.push([ k, st.storage.getItem(k) ]);
      if (ops[i][1] == null)
        st.storage.removeItem(k);
      else
        st.storage.setItem(k, ops[i][1]);
    }
    return 1;
  } catch (e) {
    for (var j = undo.length - 1; j >= 0; --j) {
      try {
        st.storage.removeItem(undo[j][0]);
        if (undo[j][1] != null) st.storage.setItem(undo[j][0], undo[j][1]);
      } catch (e2) {
      }
    }
    return 0;
  }
});

// A malloc'ed JSON array of the store's keys.
EM_JS(char*, lumi_store_keys, (), {
  var v = JSON.stringify(Module.lumiStore.keys());
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

namespace lumi {

namespace {

using json = nlohmann::json;

// Entries as text: "i:<decimal>" for an int, "s:<text>" for a string that is valid UTF-8 without
// NUL (what the browser's strings carry unchanged), "x:<hex>" for any other bytes.
bool PlainText(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c == 0               ? 0
                    : c < 0x80           ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (n == 0 || i + n > s.size()) return false;
    uint32_t v = n == 1 ? c : c & (0x7Fu >> n);
    for (std::size_t k = 1; k < n; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      v = (v << 6) | (b & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < kMin[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

std::string Encode(const StoreBackend::Value& v) {
  if (auto* i = std::get_if<int32_t>(&v)) return "i:" + std::to_string(*i);
  const std::string& s = std::get<std::string>(v);
  if (PlainText(s)) return "s:" + s;
  static const char* kHex = "0123456789abcdef";
  std::string out = "x:";
  for (unsigned char c : s) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// An entry in an unknown form reads as absent for either type (as a foreign value would).
std::optional<StoreBackend::Value> Decode(const std::string& raw) {
  if (raw.size() < 2 || raw[1] != ':') return std::nullopt;
  std::string body = raw.substr(2);
  if (raw[0] == 'i') {
    char* end = nullptr;
    long long v = std::strtoll(body.c_str(), &end, 10);
    if (body.empty() || *end || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return StoreBackend::Value(static_cast<int32_t>(v));
  }
  if (raw[0] == 's') return StoreBackend::Value(body);
  if (raw[0] == 'x' && body.size() % 2 == 0) {
    std::string out;
    auto nib = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
    for (std::size_t i = 0; i < body.size(); i += 2) {
      int h = nib(body[i]), l = nib(body[i + 1]);
      if (h < 0 || l < 0) return std::nullopt;
      out += static_cast<char>(h * 16 + l);
    }
    return StoreBackend::Value(out);
  }
  return std::nullopt;
}

// The raw entry in the browser's storage; nullopt when there is none.
std::optional<std::string> ReadRaw(const std::string& key) {
  char* p = lumi_store_get(key.c_str());
  if (!p) return std::nullopt;
  std::string s(p);
  std::free(p);
  return s;
}

std::vector<std::string> StoredKeys() {
  char* p = lumi_store_keys();
  std::vector<std::string> keys;
  if (p) {
    keys = json::parse(p, nullptr, false).get<std::vector<std::string>>();
    std::free(p);
  }
  return keys;
}

// Keys may hold any bytes; JSON needs valid UTF-8, so keys that are not are left out of the store.
bool StorableKey(const std::string& key) { return PlainText(key); }

// The entries in the browser's storage; a transaction's writes wait in `pending_` until its commit.
class WebStore : public StoreBackend {
 public:
  std::optional<Value> Get(const std::string& key) override {
    auto it = pending_.find(key);
    if (it != pending_.end()) return it->second;
    if (!StorableKey(key)) return std::nullopt;
    auto raw = ReadRaw(key);
    return raw ? Decode(*raw) : std::nullopt;
  }

  bool Has(const std::string& key) override {
    auto it = pending_.find(key);
    if (it != pending_.end()) return it->second.has_value();
    return StorableKey(key) && ReadRaw(key).has_value();
  }

  bool Set(const std::string& key, const Value& v, std::string& error) override {
    if (!StorableKey(key)) {
      error = "a key that is not valid UTF-8";
      return false;
    }
    if (in_transaction_) {
      pending_[key] = v;
      return true;
    }
    json ops = json::array({json::array({key, Encode(v)})});
    if (!lumi_store_apply(ops.dump().c_str())) {
      error = "the browser's storage is full";
      return false;
    }
    return true;
  }

  bool Delete(const std::string& key) override {
    if (!StorableKey(key)) return false;
    if (in_transaction_) {
      pending_[key] = std::nullopt;
      return true;
    }
    json ops = json::array({json::array({key, nullptr})});
    return lumi_store_apply(ops.dump().c_str()) != 0;
  }

  bool DeleteAll(std::string&) override {
    if (in_transaction_) {
      for (auto& k : StoredKeys()) pending_[k] = std::nullopt;
      for (auto& [k, v] : pending_) v = std::nullopt;
      return true;
    }
    json ops = json::array();
    for (auto& k : StoredKeys()) ops.push_back(json::array({k, nullptr}));
    return lumi_store_apply(ops.dump().c_str()) != 0;
  }

  std::map<std::string, Value> All() override {
    std::map<std::string, Value> out;
    for (auto& k : StoredKeys())
      if (auto raw = ReadRaw(k))
        if (auto v = Decode(*raw)) out.emplace(k, *v);
    for (auto& [k, v] : pending_) {
      if (v)
        out[k] = *v;
      else
        out.erase(k);
    }
    return out;
  }

  bool Begin(std::string&) override {
    in_transaction_ = true;
    return true;
  }

  bool Commit(std::string& error) override {
    in_transaction_ = false;
    json ops = json::array();
    for (auto& [k, v] : pending_) ops.push_back(json::array({k, v ? json(Encode(*v)) : json(nullptr)}));
    pending_.clear();
    if (ops.empty()) return true;
    if (!lumi_store_apply(ops.dump().c_str())) {
      error = "the browser's storage is full";
      return false;
    }
    return true;
  }

  void Rollback(std::string&) override {
    in_transaction_ = false;
    pending_.clear();
  }

 private:
  std::map<std::string, std::optional<Value>> pending_;  // writes of the open transaction
  bool in_transaction_ = false;
};

}  // namespace

std::unique_ptr<StoreBackend> OpenStoreBackend(const std::filesystem::path& dir, StoreOpening& opening, StartError&) {
  opening.file = dir / "localStorage";
  if (!lumi_store_open(0)) {
    opening.notice = "이 브라우저에서는 저장 공간을 쓸 수 없어요. 저장한 결과는 이 창을 닫으면 사라집니다.";
    opening.lastError = "the browser refused its local storage";
  }
  return std::make_unique<WebStore>();
}

}  // namespace lumi
