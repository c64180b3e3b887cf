// The scene and content loaders given damaged copies of the real files: cut short, not JSON,
// broken UTF-8, values of the wrong type, unknown keys, huge numbers, deep nesting. Each loader
// rejects the copy with a message that names the file, and nothing crashes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/data_dir.h"
#include "app/engine.h"
#include "app/notices.h"
#include "app/video.h"
#include "date/wording.h"
#include "engine_fixture.h"
#include "quiz/statement_banks.h"
#include "shell/IdealList.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

std::string Read(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Damage {
  std::string what, text;
};

// Every node of a document in order, with a way to replace it.
void Nodes(ojson& j, std::vector<ojson*>& out) {
  out.push_back(&j);
  if (j.is_object() || j.is_array())
    for (auto& c : j) Nodes(c, out);
}

// A value of another type than `v`.
ojson OtherType(const ojson& v) {
  if (v.is_string()) return 7;
  if (v.is_number()) return "7";
  if (v.is_boolean()) return "true";
  if (v.is_array()) return ojson::object();
  if (v.is_object()) return ojson::array();
  return ojson::object();
}

std::string Deep(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Damaged copies of one file's text.
std::vector<Damage> Damages(const std::string& text) {
  std::vector<Damage> out = {
      {"empty", ""},
      {"cut to one byte", text.substr(0, 1)},
      {"cut in half", text.substr(0, text.size() / 2)},
      {"cut before its last brace", text.substr(0, text.rfind('}'))},
      {"not JSON", "<html>루미셀</html>"},
      {"a list at the top", "[" + text + "]"},
      {"a string at the top", "\"" + std::string(100, 'x') + "\""},
      {"nested 100,000 deep", Deep(100000)},
  };
  if (auto q = text.find('"'); q != std::string::npos) {
    std::string t = text;
    t.insert(q + 1, "\xff\xfe");
    out.push_back({"broken UTF-8 in a string", t});
    t = text;
    t.insert(q + 1, std::string("\0", 1));
    out.push_back({"a NUL byte in a string", t});
  }

  const ojson doc = ojson::parse(text);
  std::vector<ojson*> nodes;
  ojson probe = doc;
  Nodes(probe, nodes);
  // Values of the wrong type at nodes spread over the document, the first few levels included.
  const std::size_t picks = std::min<std::size_t>(nodes.size() - 1, 14);
  for (std::size_t k = 1; k <= picks; ++k) {
    const std::size_t i = k <= 4 ? k : 1 + (nodes.size() - 2) * (k - 4) / (picks - 3);
    ojson copy = doc;
    std::vector<ojson*> at;
    Nodes(copy, at);
    *at[i] = OtherType(*at[i]);
    out.push_back({"a wrong type at node " + std::to_string(i), copy.dump()});
  }
  // Unknown keys, with a value of the right kind (a copy of a neighbour's): at the top, and in
  // the first object inside.
  {
    ojson copy = doc;
    if (!copy.empty()) {
      copy["알수없는키"] = copy.front();
      out.push_back({"an unknown key at the top", copy.dump()});
    }
    copy = doc;
    std::vector<ojson*> at;
    Nodes(copy, at);
    for (std::size_t i = 1; i < at.size(); ++i)
      if (at[i]->is_object() && !at[i]->empty()) {
        (*at[i])["알수없는키"] = at[i]->front();
        out.push_back({"an unknown key inside", copy.dump()});
        break;
      }
  }
  // Huge numbers in place of every number (or of the first text, where there is no number).
  for (const char* huge : {"1e400", "-1e308", "18446744073709551616", "-9223372036854775809"}) {
    ojson copy = doc;
    std::vector<ojson*> at;
    Nodes(copy, at);
    bool any = false;
    for (auto* n : at)
      if (n->is_number()) *n = "@@HUGE@@", any = true;
    for (auto* n : at)
      if (n->is_string() && !any) *n = "@@HUGE@@", any = true;
    if (!any) continue;
    const std::string t = copy.dump(), mark = "\"@@HUGE@@\"";
    std::string replaced;
    std::size_t from = 0;
    for (std::size_t pos; (pos = t.find(mark, from)) != std::string::npos; from = pos + mark.size())
      replaced.append(t, from, pos - from).append(huge);
    replaced.append(t, from);
    out.push_back({std::string("the number ") + huge, replaced});
  }
  // A value nested 20,000 deep in place of the first list or object inside.
  {
    ojson copy = doc;
    std::vector<ojson*> at;
    Nodes(copy, at);
    for (std::size_t i = 1; i < at.size(); ++i)
      if (at[i]->is_structured()) {
        *at[i] = "@@DEEP@@";
        std::string t = copy.dump();
        t.replace(t.find("\"@@DEEP@@\""), 10, Deep(20000));
        out.push_back({"a value nested deep inside", t});
        break;
      }
  }
  return out;
}

// What a loader said of a file: whether it took it, and its message.
struct Outcome {
  bool rejected = false;
  std::string message;
};

class ReliabilityLoaders : public ::testing::Test {
 protected:
  // An engine whose first content folder holds the damaged copies.
  std::unique_ptr<Engine> EngineOver(const fs::path& root) {
    EngineOptions o = testing::TestOptions();
    o.contentRoots = {root, LUMICEL_CONTENT_DIR, LUMICEL_GEN_DIR};
    auto e = std::make_unique<Engine>(o);
    recorded.logs.Take();
    e->AddObserver(&recorded);
    std::string error;
    EXPECT_TRUE(e->Init(error)) << error;
    return e;
  }
  // What the last engine made logged since the last look.
  std::string Logs() {
    std::string all;
    for (auto& l : recorded.logs.Take().first) all += l + "\n";
    return all;
  }
  void Write(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary) << text;
  }
  // Runs every damaged copy of `original` through `load` (given the copy's text and a number
  // of its own) and expects a rejection that names `file_named`.
  // Damage in the form of data the format leaves open (another bank, another scene's wording)
  // cannot be told from content and may be taken.
  void Expect(const fs::path& original, const std::string& file_named,
              const std::function<Outcome(const std::string& text, int n)>& load,
              std::set<std::string> may_be_taken = {}, std::string text = "") {
    if (text.empty()) text = Read(original);
    ASSERT_FALSE(text.empty()) << original;
    int n = 0;
    ++files_;
    for (const Damage& d : Damages(text)) {
      SCOPED_TRACE(original.filename().string() + ": " + d.what);
      Outcome o = load(d.text, n++);
      ++copies_;
      rejected_ += o.rejected;
      if (!may_be_taken.count(d.what)) {
        EXPECT_TRUE(o.rejected) << "taken as it is";
      }
      if (o.rejected) {
        EXPECT_NE(o.message.find(file_named), std::string::npos) << o.message.substr(0, 300);
      }
    }
  }
  void TearDown() override {
    std::cout << files_ << " files, " << copies_ << " damaged copies, " << rejected_ << " rejected\n";
  }
  TempDir temp;
  Recording recorded;  // what the engines tell
  int files_ = 0, copies_ = 0, rejected_ = 0;
};

TEST_F(ReliabilityLoaders, DamagedSceneFilesAreRejectedNamingTheScene) {
  for (auto& f : fs::directory_iterator(fs::path(LUMICEL_CONTENT_DIR) / "scenes")) {
    const std::string scene = f.path().stem().string();
    Expect(f.path(), "scene " + scene, [&](const std::string& text, int) {
      // A fresh engine: one that keeps a persistent object from an earlier scene skips its entry.
      Engine engine(testing::TestOptions());
      std::string e;
      EXPECT_TRUE(engine.Init(e)) << e;
      bool ok = engine.LoadSceneFromText(scene, text, e);
      return Outcome{!ok, e};
    });
  }
  // Objects inside objects 100,000 deep: the engine walks its trees recursively, so a scene may
  // not nest them without end.
  std::string deep = R"({"name": "깊은장면", "objects": [)";
  for (int i = 0; i < 100000; ++i) deep += R"({"name": "o", "children": [)";
  deep += R"({"name": "끝"})";
  for (int i = 0; i < 100000; ++i) deep += "]}";
  deep += "]}";
  Engine engine(testing::TestOptions());
  std::string e;
  ASSERT_TRUE(engine.Init(e)) << e;
  EXPECT_FALSE(engine.LoadSceneFromText("깊은장면", deep, e));
  EXPECT_NE(e.find("scene 깊은장면"), std::string::npos) << e;
}

TEST_F(ReliabilityLoaders, DamagedStatementsAreRejectedNamingTheFile) {
  const std::pair<const char*, std::size_t> banks[] = {{"CuteBoyQuest", 30},   {"SharpBoyQuest", 30},
                                                       {"ToughBoyQuest", 30},  {"CuteGirlQuest", 28},
                                                       {"SharpGirlQuest", 28}, {"SexyGirlQuest", 28}};
  Engine engine(testing::TestOptions());  // for the log
  engine.AddObserver(&recorded);
  std::string error;
  ASSERT_TRUE(engine.Init(error));
  Expect(fs::path(LUMICEL_CONTENT_DIR) / "text/statements.json", "statements.json",
         [&](const std::string& text, int n) {
           const fs::path root = temp.path() / ("statements" + std::to_string(n));  // read once per file
           Write(root / "text/statements.json", text);
           Resources r;
           r.AddRoot(root);
           recorded.logs.Take();
           bool all = true;
           for (auto& [bank, size] : banks) all = all && StatementBank(r, bank, size).size() == size;
           return Outcome{!all, Logs()};
         },
         {"an unknown key at the top"});
}

TEST_F(ReliabilityLoaders, DamagedCandidateListsAreRejectedNamingTheFile) {
  // The game reads the two lists; the portraits' descriptions are read when it is built.
  const fs::path file = fs::path(LUMICEL_CONTENT_DIR) / "text/people.json";
  ojson lists = ojson::parse(Read(file));
  lists.erase("people");
  Expect(
      file, "people.json",
      [&](const std::string& text, int n) {
        const fs::path root = temp.path() / ("people" + std::to_string(n));
        Write(root / "text/people.json", text);
        auto engine = EngineOver(root);
        const std::string man = IdealList::ManNames(), woman = IdealList::WomanNames();
        const std::string log = Logs();
        return Outcome{!log.empty(), log};
      },
      {}, lists.dump());
}

TEST_F(ReliabilityLoaders, DamagedDateWordingIsRejectedNamingTheFile) {
  for (const char* group : date::kGroups) {
    const std::string rel = std::string("text/date/") + group + ".json";
    Expect(fs::path(LUMICEL_CONTENT_DIR) / rel, rel,
           [&](const std::string& text, int) {
             date::Wording w;
             bool ok = w.AddGroup(group, text);
             return Outcome{!ok, w.error()};
           },
           {"an unknown key at the top", "an unknown key inside"});
  }
}

TEST_F(ReliabilityLoaders, DamagedEngineNoticesAreRejectedNamingTheFile) {
  Expect(fs::path(LUMICEL_CONTENT_DIR) / "text/notices.json", "text/notices.json", [&](const std::string& text, int n) {
    const fs::path f = temp.path() / ("notices" + std::to_string(n)) / "notices.json";
    Write(f, text);
    std::string error;
    bool ok = LoadEngineNotices(f, error).has_value();
    return Outcome{!ok, error};
  });
}

// The date's wording is read once, a group file at a time: a damaged file loses its own lines
// (all of them, not those before the fault only) and the files read after it keep theirs.
TEST_F(ReliabilityLoaders, ADamagedWordingFileBlanksOnlyItsOwnLines) {
  const std::string first = std::string("text/date/") + date::kGroups[0] + ".json";
  const std::string text = Read(fs::path(LUMICEL_CONTENT_DIR) / first);
  ojson last_bad = ojson::parse(text);
  last_bad.back().back() = "{없는자리}";  // a fault at the very end of the file
  const std::pair<std::string, std::string> cases[] = {{"not JSON", "<html>루미셀</html>"},
                                                       {"cut in half", text.substr(0, text.size() / 2)},
                                                       {"a fault in its last line", last_bad.dump()}};
  int n = 0;
  for (auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    const fs::path root = temp.path() / ("wording" + std::to_string(n++));  // read once per folder
    Write(root / first, damaged);
    Resources r;
    r.AddRoot(root);
    r.AddRoot(LUMICEL_CONTENT_DIR);
    const date::Wording& w = date::Wording::Packaged(r);
    EXPECT_FALSE(w.ok());
    EXPECT_NE(w.error().find(first), std::string::npos) << w.error();
    for (const char* group : date::kGroups) {
      const std::string rel = std::string("text/date/") + group + ".json";
      const bool own = group == std::string(date::kGroups[0]);
      const ojson doc = ojson::parse(Read(fs::path(LUMICEL_CONTENT_DIR) / rel));
      for (auto& [scene, keys] : doc.items())
        for (auto& [key, _] : keys.items()) EXPECT_EQ(w.Has(scene, key), !own) << rel << " " << scene << "/" << key;
    }
  }
}

// The menu's words are read once per content folder: a damaged file leaves its lines empty (the
// banner, the sound switches' states) and the menu goes on; the log names the file.
TEST_F(ReliabilityLoaders, DamagedScreenWordsShowEmptyLines) {
  const std::string file = "text/menu.json";
  const std::string text = Read(fs::path(LUMICEL_CONTENT_DIR) / file);
  const std::pair<std::string, std::string> cases[] = {{"empty", ""},
                                                       {"not JSON", "<html>루미셀</html>"},
                                                       {"cut in half", text.substr(0, text.size() / 2)},
                                                       {"a list for a text", R"({"banner_0": ["켜짐"]})"}};
  int n = 0;
  for (auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    const fs::path root = temp.path() / ("words" + std::to_string(n++));
    Write(root / file, damaged);
    auto engine = EngineOver(root);
    std::string error;
    ASSERT_TRUE(engine->LoadSceneNow("메인화면", error)) << error;
    for (int i = 0; i < 30; ++i) engine->Tick();
    EXPECT_EQ(engine->SceneName(), "메인화면");
    int banners = 0;
    engine->ForEachObject([&](GameObject& o) {
      if (o.name == "Text" && o.parent() && o.parent()->name == "Banner" && o.label) {
        ++banners;
        EXPECT_EQ(o.label->text, "");
      }
    });
    EXPECT_EQ(banners, 1);
    EXPECT_NE(Logs().find(file), std::string::npos) << "the log names the file";
  }
}

// A screen whose file is damaged (or gone) after the game started: the button that opens it tells
// the player which file, and the game stays on the screen it was on.
TEST_F(ReliabilityLoaders, AScreenDamagedAfterStartTellsThePlayerWhichFile) {
  struct Heard : PlatformBackend {
    Reachability CheckReachability() override { return Reachability::ViaLocalAreaNetwork; }
    void Notice(const std::string& t) override { notices.push_back(t); }
    std::vector<std::string> notices;
  };
  const std::string scene = "테스트설명", file = "scenes/" + scene + ".json";
  const std::string text = Read(fs::path(LUMICEL_CONTENT_DIR) / file);
  std::string unbound = text;
  const std::string binding = "\"binding\": \"";
  unbound.insert(unbound.find(binding) + binding.size(), "없는");
  const std::pair<std::string, std::string> cases[] = {
      {"empty", ""}, {"cut in half", text.substr(0, text.size() / 2)}, {"a button bound to nothing", unbound}};
  int n = 0;
  for (auto& [what, damaged] : cases) {
    SCOPED_TRACE(what);
    const fs::path root = temp.path() / ("screen" + std::to_string(n++));
    Heard heard;
    auto engine = EngineOver(root);
    engine->SetBackend(&heard);
    std::string error;
    ASSERT_TRUE(engine->LoadSceneNow("메인화면", error)) << error;
    for (int i = 0; i < 30; ++i) engine->Tick();
    Write(root / file, damaged);
    GameObject* start = nullptr;
    engine->ForEachObject([&](GameObject& o) {
      if (o.button && o.button->binding == "ButtonManager.StartButton") start = &o;
    });
    ASSERT_NE(start, nullptr);
    engine->QueueClick(start);
    for (int i = 0; i < 3; ++i) engine->Tick();
    EXPECT_EQ(engine->SceneName(), "메인화면");
    ASSERT_EQ(heard.notices.size(), 1u);
    EXPECT_NE(heard.notices[0].find(file), std::string::npos) << heard.notices[0];
    EXPECT_NE(Logs().find("scene " + scene), std::string::npos) << "the log says why";
  }
  // A screen with no file at all is told the same way.
  Heard heard;
  auto engine = EngineOver(temp.path() / "none");
  engine->SetBackend(&heard);
  engine->LoadScene("없는화면");
  ASSERT_EQ(heard.notices.size(), 1u);
  EXPECT_NE(heard.notices[0].find("scenes/없는화면.json"), std::string::npos) << heard.notices[0];
}

TEST_F(ReliabilityLoaders, DamagedClipsAreRejectedNamingTheClip) {
  for (auto& f : fs::directory_iterator(fs::path(LUMICEL_CONTENT_DIR) / "clips")) {
    if (f.path().extension() != ".json") continue;
    const std::string stem = f.path().stem().string();
    // A clip is read once per process and key: every copy has a key of its own, all in one
    // content folder under one engine.
    auto key = [&](int n) { return "손상/" + stem + std::to_string(n); };
    const fs::path root = temp.path() / ("clips-" + stem);
    int n = 0;
    for (const Damage& d : Damages(Read(f.path()))) Write(root / "clips" / (key(n++) + ".json"), d.text);
    auto engine = EngineOver(root);
    Expect(f.path(), stem, [&](const std::string&, int n) {
      std::string error;
      const std::string scene =
          R"({"name": "영상", "objects": [{"name": "Canvas", "rect": {"stretch": true}, "children": [
          {"name": "View", "rect": {"stretch": true}, "components": [{"class": "VideoPlayer", "fields": {"clip": ")" +
          key(n) + R"("}}]}]}]})";
      EXPECT_TRUE(engine->LoadSceneFromText("영상", scene, error)) << error;
      for (int i = 0; i < 3; ++i) engine->Tick();
      const std::string log = Logs();
      return Outcome{log.find("영상을 읽을 수 없습니다") != std::string::npos, log};
    });
  }
}

TEST_F(ReliabilityLoaders, DamagedSettingsAreRejectedNamingTheFile) {
  Expect(fs::path(LUMICEL_CONTENT_DIR) / "settings.json", "settings.json", [&](const std::string& text, int n) {
    const fs::path f = temp.path() / ("settings" + std::to_string(n)) / "settings.json";
    Write(f, text);
    std::string error;
    bool ok = LoadSettings(f, error).has_value();
    return Outcome{!ok, error};
  });
}

}  // namespace
}  // namespace lumi
