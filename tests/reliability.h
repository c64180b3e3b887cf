// Helpers of the reliability tests: the game as a process (with its sanitizer reports and its
// memory), the way from the main menu to a result, the save slots as a `prefs` answer shows them,
// and the names a player might type.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <utf8proc.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/data_dir.h"
#include "codec/answer_list_codec.h"
#include "protocol_client.h"
#include "results/slot_keys.h"

namespace lumi::testing {

using json = nlohmann::json;
namespace fs = std::filesystem;

// A whole number from the environment, or `def`.
inline long long EnvNumber(const char* name, long long def) {
  const char* v = std::getenv(name);
  if (!v || !*v) return def;
  char* end = nullptr;
  long long n = std::strtoll(v, &end, 10);
  return end && *end == '\0' && n >= 0 ? n : def;
}

// The resident memory of a process in KiB, 0 when it is gone.
inline long ResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

// Sanitizer reports of the game processes started while it lives go to files in a folder of its
// own (the game itself is built with the sanitizers in the sanitizer build; elsewhere the folder
// stays empty).
class SanitizerReports {
 public:
  SanitizerReports() = default;
  // Starts a game process whose sanitizers write here (with more AddressSanitizer options, if
  // given).
  std::unique_ptr<ProtocolClient> Start(std::vector<std::string> args, const std::string& data_dir,
                                        const std::string& asan_options = "") {
    const std::string base = dir_.path().string();
    Scoped asan("ASAN_OPTIONS", "log_path=" + base + "/asan" + (asan_options.empty() ? "" : ":" + asan_options));
    Scoped ubsan("UBSAN_OPTIONS", "log_path=" + base + "/ubsan");
    return std::make_unique<ProtocolClient>(std::move(args), data_dir);
  }
  // Everything reported so far.
  std::string Text() const {
    std::string all;
    for (auto& e : fs::directory_iterator(dir_.path())) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      all += "--- " + e.path().filename().string() + "\n" + ss.str();
    }
    return all;
  }

 private:
  // Adds an option to a sanitizer's options for the child about to start, and puts them back.
  struct Scoped {
    Scoped(const char* name, const std::string& option) : name_(name) {
      const char* old = std::getenv(name);
      if (old) old_ = old;
      std::string v = old_ ? *old_ + ":" + option : option;
      setenv(name, v.c_str(), 1);
    }
    ~Scoped() {
      if (old_)
        setenv(name_, old_->c_str(), 1);
      else
        unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
  };
  TempDir dir_;
};

inline bool Logged(const json& dump, const std::string& start) {
  if (!dump.is_object() || !dump.contains("log")) return false;
  for (const auto& l : dump["log"])
    if (l.is_string() && l.get<std::string>().rfind(start, 0) == 0) return true;
  return false;
}

// The object that a controller field references ("ResultPrint.inputField", "….SlotText[3]").
inline const json* ByRef(const json& dump, const std::string& ref) {
  if (!dump.is_object() || !dump.contains("objects")) return nullptr;
  for (const auto& o : dump["objects"])
    for (const auto& r : o["refs"])
      if (r == ref) return &o;
  return nullptr;
}
inline std::string TextOfRef(const json& dump, const std::string& ref) {
  const json* o = ByRef(dump, ref);
  return o && (*o)["text"].is_string() ? (*o)["text"].get<std::string>() : "<" + ref + " not found>";
}

inline bool IsOk(const json& answer) { return answer.is_object() && answer.value("ok", false); }

// Plays from the main menu to the result screen (first statement of every pair), with the ad
// closed. Returns what went wrong, empty on success.
inline std::string PlayToResult(ProtocolClient& game) {
  auto send = [&](const std::string& line) -> std::string {
    json a = game.Send(line);
    if (!IsOk(a)) return line + ": " + (a.is_null() ? std::string("no answer") : a.dump());
    return "";
  };
  std::string e;
  if (!(e = send("frames 2")).empty()) return e;
  // A first run opens the new-app popup over the menu; later runs answer that it is hidden.
  if (game.Send("tap @TextMove.MenuPopOff2").is_null()) return "no answer";
  json d;
  for (const char* line : {"tap @ButtonManager.StartButton", "tap @ButtonManager.QuestionButton1", "frames 1"})
    if (!(e = send(line)).empty()) return e;
  for (int k = 0; k < 9; ++k)
    if (!(e = send("tap @PlayTest.Chice1Button")).empty()) return e;
  if (!(e = send("tap @PlayTest.ResultButton")).empty()) return e;
  if (!(e = send("ad close")).empty()) return e;
  if (!(e = send("frames 1")).empty()) return e;
  d = game.Send("dump");
  if (!d.is_object() || d["scene"] != "결과보기")
    return "not on the result screen: " + (d.is_object() ? d["scene"].dump() : "no answer");
  return "";
}

// One save slot's four keys as the store holds them.
struct SlotRecord {
  std::string name, answers, person, code;
  bool operator==(const SlotRecord&) const = default;
};

// The twelve slots of a `prefs` answer: nullopt for an empty slot. A slot with some of its keys
// but not all, or with a key that is not a string, is a problem.
inline std::map<int, std::optional<SlotRecord>> ReadSlots(const json& prefs, std::vector<std::string>& problems) {
  std::map<int, std::optional<SlotRecord>> out;
  const json& e = prefs.contains("entries") ? prefs["entries"] : prefs;
  for (int n = 1; n <= slots::kCount; ++n) {
    const std::string keys[4] = {slots::NameKey(n), slots::AnswerKey(n), slots::PictureNameKey(n),
                                 slots::TypeCodeKey(n)};
    int present = 0;
    std::string values[4];
    for (int k = 0; k < 4; ++k) {
      if (!e.contains(keys[k])) continue;
      ++present;
      if (e[keys[k]]["type"] != "string")
        problems.push_back(keys[k] + " is not a string");
      else
        values[k] = e[keys[k]]["value"].get<std::string>();
    }
    if (present == 0) {
      out[n] = std::nullopt;
      continue;
    }
    if (present != 4)
      problems.push_back("slot " + std::to_string(n) + " holds " + std::to_string(present) + " of its four keys");
    out[n] = SlotRecord{values[0], values[1], values[2], values[3]};
  }
  return out;
}

// Whether a text is valid UTF-8 in NFC with no control character.
inline bool CleanText(const std::string& s, std::string* why = nullptr) {
  auto fail = [&](const char* w) {
    if (why) *why = w;
    return false;
  };
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(s.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(s.size());
  while (left > 0) {
    utf8proc_int32_t cp;
    utf8proc_ssize_t n = utf8proc_iterate(p, left, &cp);
    if (n <= 0) return fail("invalid UTF-8");
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return fail("a control character");
    p += n;
    left -= n;
  }
  utf8proc_uint8_t* nfc = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(s.c_str()));
  bool same = nfc && s == reinterpret_cast<char*>(nfc);
  std::free(nfc);
  return same ? true : fail("not in NFC");
}

inline std::size_t CodePointCount(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// What must hold of a saved slot: a readable answer list, a name within the limit, a person and
// a type code the viewer can show. Returns the problems.
inline std::vector<std::string> SlotProblems(int n, const SlotRecord& r) {
  std::vector<std::string> p;
  const std::string at = "slot " + std::to_string(n) + ": ";
  std::string why;
  if (!answers::Decode(r.answers, &why)) p.push_back(at + "the answers do not decode: " + why);
  if (r.name.empty() || CodePointCount(r.name) > static_cast<std::size_t>(slots::kNameLimit))
    p.push_back(at + "name \"" + r.name + "\" is empty or longer than the limit");
  if (!CleanText(r.name, &why)) p.push_back(at + "name: " + why);
  if (r.person.empty()) p.push_back(at + "no person");
  auto code = slots::ParseTypeCode(r.code);
  if (!code || !slots::TypeKeyOf(*code)) p.push_back(at + "type code \"" + r.code + "\" names no type");
  return p;
}

// Names a player might type: emoji (with modifiers, joiners and flags), combining marks,
// right-to-left text and direction marks, control and escape characters, broken UTF-8, format
// texts, and very long ones. None holds a line feed or a NUL (the protocol is one line a command).
inline const std::vector<std::string>& AwkwardNames() {
  static const std::vector<std::string> names = {
      "하늘",
      "",
      "   ",
      "😀😃😄",
      "👩‍👩‍👧‍👦👩‍👩‍👧‍👦",  // two families of seven code points each
      "🇰🇷🇯🇵🇺🇸🇫🇷🇩🇪🇮🇹",                                        // six flags, twelve code points
      "👍🏽👍🏿❤️✨",
      "e\xcc\x81"
      "e\xcc\x81"
      "e\xcc\x81",                                                                  // e + combining acute, three times
      "q\xcc\x81\xcc\x82\xcc\x83\xcc\x84\xcc\x85\xcc\x86\xcc\x87\xcc\x88\xcc\x89",  // one letter, nine marks
      "\xe1\x84\x80\xe1\x85\xa1\xe1\x86\xa8",                                       // conjoining jamo of 각
      "مرحبا بالعالم",
      "שלום עולם",
      "\xe2\x80\xae"
      "evil"
      "\xe2\x80\xac",  // right-to-left override
      "\x01\x02\x1b[31m빨강\x1b[0m\x07",
      "\t탭\x7f"
      "\xc2\x85"
      "끝",
      "\xff\xfe\xc3\x28\xed\xa0\x80"
      "ok",  // invalid bytes, a surrogate
      "%s%n%x{myName}{yourName}",
      std::string(10000, 'a'),
      [] {
        std::string s;
        for (int i = 0; i < 10000; ++i) s += "가";
        return s;
      }(),
      [] {
        std::string s;
        for (int i = 0; i < 2500; ++i) s += "🙂e\xcc\x81\xd8\xa7\x1b";
        return s;
      }(),
  };
  return names;
}

// A random name: one of the awkward ones, or code points drawn from many scripts and classes.
inline std::string RandomName(std::mt19937& rng) {
  const auto& fixed = AwkwardNames();
  if (rng() % 3 == 0) return fixed[rng() % fixed.size()];
  static const std::pair<char32_t, char32_t> ranges[] = {
      {0x20, 0x7E},       {0x01, 0x1F},       {0x80, 0x9F},     {0xAC00, 0xD7A3},   {0x1100, 0x11FF},
      {0x0300, 0x036F},   {0x0590, 0x05FF},   {0x0600, 0x06FF}, {0x200B, 0x200F},   {0x202A, 0x202E},
      {0x1F300, 0x1F6FF}, {0x1F1E6, 0x1F1FF}, {0xFE00, 0xFE0F}, {0x1F3FB, 0x1F3FF}, {0x4E00, 0x9FFF}};
  const std::size_t lengths[] = {1, 2, 3, 5, 8, 10, 11, 12, 20, 40, 10000};
  std::size_t len = lengths[rng() % std::size(lengths)];
  std::string s;
  for (std::size_t i = 0; i < len; ++i) {
    auto [lo, hi] = ranges[rng() % std::size(ranges)];
    char32_t cp = lo + static_cast<char32_t>(rng() % (hi - lo + 1));
    if (cp == '\n' || cp == '\r') cp = ' ';
    utf8proc_uint8_t buf[4];
    auto k = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
    s.append(reinterpret_cast<char*>(buf), static_cast<std::size_t>(k));
  }
  return s;
}

}  // namespace lumi::testing
