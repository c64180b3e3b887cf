// The web build's preference store over the browser's local storage, run under node with a
// local storage of its own that can be filled up or refused: typed entries, writes that reach the
// storage at once and are found by the next visit, bytes that are not text, entries the store did
// not write, and transactions that land whole or not at all.
//   node build-web/store_test.js      (built by frontends/web/build.sh)
#include <emscripten/emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/prefs.h"

using lumi::PreferenceStore;

// The page's storage: a Map behind the Storage interface that holds at most `quota` characters of
// keys and values and throws on a write past them, as a browser's full storage does (-1: no
// limit); `refused` makes touching it throw, as blocked site data does.
EM_JS(void, FreshStorage, (), {
  var map = new Map();
  var s = {quota : -1, used : function(){var n = 0;
  // Counts string lengths in UTF-16 units, so a Hangul syllable counts as one character, not as
  // its three UTF-8 bytes.
  map.forEach(function(v, k) { n += k.length + v.length; });
  return n;
    },
    getItem: function(k) {
  // A missing key gives null as in the Storage interface, where the Map alone would give
  // undefined.
  return map.has(k) ? map.get(k) : null; },
    setItem: function(k, v) {
  v = String(v);
  // An overwrite gives back the room of the entry it replaces, so a shorter value still fits into
  // full storage. The check comes before map.set, so a refused write keeps the old value.
  var old = map.has(k) ? k.length + map.get(k).length : 0;
  if (s.quota >= 0 && s.used() - old + k.length + v.length > s.quota) throw new Error("QuotaExceededError");
  map.set(k, v);
    },
    removeItem: function(k) {
  map.delete(k); },
    key: function(i) {
  return Array.from(map.keys())[i] || null; },
    get length() {
  return map.size; }
}
;
globalThis.storageShim = s;
globalThis.storageRefused = false;
  Object.defineProperty(globalThis, "localStorage", {
    configurable: true,
    get: function() {
      // The throw comes from reading localStorage itself, before any of its methods can be called.
      if (globalThis.storageRefused) throw new Error("SecurityError");
      return globalThis.storageShim;
  }
  });
  });
  // Leaves room for `chars` more characters in the storage (-1: no limit).
  EM_JS(void, SetRoom, (int chars), {
    var s = globalThis.storageShim;
    s.quota = chars < 0 ? -1 : s.used() + chars;
  });
  EM_JS(void, SetRefusedJs, (int refused), { globalThis.storageRefused = refused != 0; });
  // Reads the shim directly, past both the store and the refusal flag, so a test sees what was
  // really stored. The text is copied to the heap with its terminating zero, and the caller must
  // free it.
  EM_JS(char*, RawJs, (const char* key), {
    var v = globalThis.storageShim.getItem("lumicel/" + UTF8ToString(key));
    if (v == null) v = "<none>";
    var n = lengthBytesUTF8(v) + 1;
    var p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  });
  // Plants an entry under the store's key prefix without going through the store; the quota still
  // applies, the refusal flag does not.
  EM_JS(void, PutRawJs, (const char* key, const char* value),
        { globalThis.storageShim.setItem("lumicel/" + UTF8ToString(key), UTF8ToString(value)); });

  namespace {

  int passed = 0, failed = 0;

  // A failed check is counted and printed but does not stop the run, so later checks must not rely
  // on it for their own safety.
  void Check(bool ok, const std::string& what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL  %s\n", what.c_str());
    }
  }

  void SetRefused(bool refused) { SetRefusedJs(refused ? 1 : 0); }
  std::string Raw(const std::string& key) {
    char* p = RawJs(key.c_str());
    // Copies up to the first zero byte, so a raw value holding one would be compared only up to
    // there.
    std::string s(p);
    std::free(p);
    return s;
  }
  void PutRaw(const std::string& key, const std::string& value) { PutRawJs(key.c_str(), value.c_str()); }

  bool Open(PreferenceStore& s) {
    std::string error;
    return s.Open("/lumicel", error);
  }

  void TypedEntries() {
    FreshStorage();
    PreferenceStore s;
    Check(Open(s) && s.IsOpen(), "the store opens");
    Check(s.TakeNotice().empty(), "no notice with working storage");
    struct Case {
      const char* what;
      bool ok;
    };
    s.SetInt("점수", 7);
    s.SetString("이름", "지민");
    s.SetInt("음수", INT32_MIN);
    // Every condition is evaluated while the array is built, so the cases describe the store
    // before the overwrite and deletions below.
    const Case cases[] = {
        {"an int reads back", s.GetInt("점수") == 7},
        {"the extreme int reads back", s.GetInt("음수") == INT32_MIN},
        {"a string reads back", s.GetString("이름") == "지민"},
        {"an int key read as a string gives the default", s.GetString("점수", "없음") == "없음"},
        {"a string key read as an int gives the default", s.GetInt("이름", -1) == -1},
        {"a missing key gives the default", s.GetInt("없는키", 5) == 5 && s.GetString("없는키", "x") == "x"},
        {"HasKey sees either type", s.HasKey("점수") && s.HasKey("이름") && !s.HasKey("없는키")},
    };
    for (const Case& c : cases) Check(c.ok, c.what);
    s.SetString("점수", "일곱");
    Check(s.GetString("점수") == "일곱" && s.GetInt("점수", -1) == -1, "a string over an int replaces it");
    auto all = s.All();
    // Three entries, because the string put over the int kept its key. The size is tested first,
    // and std::get throws if an entry holds the other type.
    Check(
        all.size() == 3 && std::get<std::string>(all["이름"]) == "지민" && std::get<int32_t>(all["음수"]) == INT32_MIN,
        "All lists every entry with its type");
    s.DeleteKey("이름");
    Check(!s.HasKey("이름"), "DeleteKey removes one entry");
    s.DeleteAll();
    Check(s.All().empty() && !s.HasKey("점수"), "DeleteAll empties the store");
  }

  void WritesReachTheStorageAndTheNextVisit() {
    FreshStorage();
    {
      // This store is gone at the end of the block, so whatever the next one finds must come from
      // the storage, which outlives both.
      PreferenceStore s;
      Open(s);
      s.SetString("슬롯1이름", "지민");
      s.SetInt("사진경로1", 11);
      // The stored text carries its type in front: "s:" before a string, "i:" before the decimal
      // digits of an int.
      Check(Raw("슬롯1이름") == "s:지민" && Raw("사진경로1") == "i:11", "every write is in the storage at once");
      // The explicit length keeps the bytes after the embedded zero. 0xFF and 0xFE never occur in
      // UTF-8, so these bytes cannot pass through a plain text conversion unchanged.
      std::string bytes("a\0b\xff\xfe", 5);
      Check(s.SetString("바이트", bytes), "bytes that are not text can be stored");
    }
    PreferenceStore next;  // the page loaded again
    Open(next);
    Check(next.GetString("슬롯1이름") == "지민" && next.GetInt("사진경로1") == 11, "the next visit finds the entries");
    Check(next.GetString("바이트") == std::string("a\0b\xff\xfe", 5), "bytes that are not text come back unchanged");
  }

  void EntriesTheStoreDidNotWrite() {
    FreshStorage();
    // Four ways to be unreadable: no type mark, a number above the int32 limit of 2147483647,
    // digits followed by letters, and a mark with no digits.
    PutRaw("쓰레기", "zzz");
    PutRaw("큰수", "i:99999999999");
    PutRaw("글자수", "i:12abc");
    PutRaw("빈수", "i:");
    PreferenceStore s;
    Open(s);
    for (const char* key : {"쓰레기", "큰수", "글자수", "빈수"}) {
      Check(s.GetInt(key, -3) == -3 && s.GetString(key, "d") == "d", std::string(key) + " reads as the default");
      // Presence and readability are separate: HasKey reports the entry although both getters fall
      // back to their defaults.
      Check(s.HasKey(key), std::string(key) + " is still a key");
    }
    Check(s.All().empty(), "All leaves out entries it cannot read");
  }

  void TransactionsLandWholeOrNotAtAll() {
    FreshStorage();
    PreferenceStore s;
    Open(s);
    s.SetString("슬롯1이름", "옛이름");
    Check(s.Begin(), "a transaction begins");
    s.SetString("슬롯1이름", "새이름");
    s.SetString("저장슬롯1", "답");
    Check(s.GetString("슬롯1이름") == "새이름", "the transaction reads its own writes");
    // Raw looks beneath the store, so the old name and the absent slot show that the new values
    // are held back, while GetString above already sees them.
    Check(Raw("슬롯1이름") == "s:옛이름" && Raw("저장슬롯1") == "<none>", "nothing reaches the storage before Commit");
    Check(s.Commit(), "the commit lands");
    Check(Raw("슬롯1이름") == "s:새이름" && Raw("저장슬롯1") == "s:답", "the commit writes every entry");

    // Covers an overwrite and a deletion, since undoing each takes a different step: the old value
    // must return, and so must the removed key.
    s.Begin();
    s.SetString("슬롯1이름", "버릴이름");
    s.DeleteKey("저장슬롯1");
    s.Rollback();
    Check(s.GetString("슬롯1이름") == "새이름" && s.HasKey("저장슬롯1"), "a rollback leaves the store as it was");

    // The storage fills up after the first of the transaction's writes.
    s.Begin();
    s.SetString("슬롯1이름", "하나");
    s.SetString("슬롯2이름", "둘");
    s.SetString("슬롯3이름", "셋");
    // Set only now because the writes above are held until Commit. Replacing the first name
    // shortens its value from 5 characters to 4, which fits; a new slot needs 13 for its prefixed
    // key and 3 for its value, 16 against the 6 then free.
    SetRoom(5);
    Check(!s.Commit(), "a commit into full storage fails");
    // Lifting the limit writes nothing, so the old entries found below were already back in place
    // when Commit returned.
    SetRoom(-1);
    Check(Raw("슬롯1이름") == "s:새이름" && Raw("슬롯2이름") == "<none>" && Raw("슬롯3이름") == "<none>",
          "a failed commit leaves every entry as it was");
    SetRoom(0);
    // Fails at once only because the failed commit also ended its transaction; within one, the
    // write would be held back until Commit.
    Check(!s.SetInt("점수", 1) && !s.LastError().empty(), "a write into full storage fails and says why");
    SetRoom(-1);
    // Asked with room available again, so the refused value was neither kept in memory nor written
    // later.
    Check(!s.HasKey("점수"), "the failed write left nothing");

    // Begin nests: the first Commit reports success yet writes nothing, and only the one matching
    // the outer Begin reaches the storage.
    s.Begin();
    s.Begin();
    s.SetInt("중첩", 1);
    Check(s.Commit() && Raw("중첩") == "<none>", "an inner commit waits for the outer one");
    Check(s.Commit() && Raw("중첩") == "i:1", "the outer commit writes");
  }

  void RefusedStorage() {
    FreshStorage();
    // Must follow FreshStorage, which clears the flag, and precede Open, which has to meet the
    // refusal.
    SetRefused(true);
    PreferenceStore s;
    Check(Open(s), "the store opens where the browser refuses its storage");
    Check(!s.TakeNotice().empty(), "the player is told once");
    // TakeNotice hands the message over and clears it, so a second call comes back empty.
    Check(s.TakeNotice().empty(), "and only once");
    s.SetString("이름", "지민");
    Check(s.GetString("이름") == "지민", "entries are kept for this visit");
    SetRefused(false);
  }

  }  // namespace

  int main() {
    // The order is free, since each test starts by replacing the storage with an empty, unlimited
    // one.
    TypedEntries();
    WritesReachTheStorageAndTheNextVisit();
    EntriesTheStoreDidNotWrite();
    TransactionsLandWholeOrNotAtAll();
    RefusedStorage();
    std::printf("store: %d passed, %d failed\n", passed, failed);
    // A nonzero exit status lets the calling script see that a check failed.
    return failed ? 1 : 0;
  }
