// A content root with a list of its files (as the web page's staged content has) is read from the
// list: the same keys, files and look-ups as a walk of its folders, and only what it lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform_services.h"
#include "app/resources.h"

namespace lumi {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A root with pictures, sounds and clips in nested folders, and files of other kinds beside them.
const std::vector<std::string> kFiles = {"images/ui/heart.svg",   "images/ui/back.png", "images/남_귀여움/서준.svg",
                                         "images/readme.txt",     "images/bg/room.svg", "sounds/sfx/kiss.wav",
                                         "sounds/music/menu.ogg", "sounds/notes.txt",   "clips/sea.json",
                                         "clips/old.clip",        "text/people.json",   "settings.json"};

void MakeRoot(const fs::path& root, bool listed) {
  std::string list;
  for (const auto& f : kFiles) {
    Write(root / fs::u8path(f), "x");
    list += f + "\n";
  }
  if (listed) Write(root / kContentIndex, list);
}

TEST(ResourcesIndex, ListedRootReadsAsTheWalkedOne) {
  TempDir temp;
  MakeRoot(temp.path() / "walked", false);
  MakeRoot(temp.path() / "listed", true);
  Resources walked, listed;
  walked.AddRoot(temp.path() / "walked");
  listed.AddRoot(temp.path() / "listed");
  auto rel = [&](const fs::path& p, const char* root) {
    return p.empty() ? std::string() : p.lexically_relative(temp.path() / root).generic_string();
  };
  for (const char* folder : {"ui", "남_귀여움", "bg", "none"})
    EXPECT_EQ(walked.SpriteKeysIn(folder), listed.SpriteKeysIn(folder)) << folder;
  for (const char* key : {"ui/heart", "ui/back", "남_귀여움/서준", "bg/room", "readme", "ui/missing"}) {
    EXPECT_EQ(walked.HasSprite(key), listed.HasSprite(key)) << key;
    EXPECT_EQ(rel(walked.LoadSprite(key)->file, "walked"), rel(listed.LoadSprite(key)->file, "listed")) << key;
  }
  for (const char* key : {"sfx/kiss", "music/menu", "notes"})
    EXPECT_EQ(walked.HasClip(key), listed.HasClip(key)) << key;
  for (const char* key : {"sea", "old", "none"}) EXPECT_EQ(walked.HasVideo(key), listed.HasVideo(key)) << key;
  for (const char* file : {"text/people.json", "settings.json", "images/ui/heart.svg", "text/none.json"})
    EXPECT_EQ(rel(walked.FindContent(file), "walked"), rel(listed.FindContent(file), "listed")) << file;
  EXPECT_TRUE(listed.HasSprite("ui/heart"));
  EXPECT_EQ(listed.SpriteKeysIn("ui"), (std::vector<std::string>{"ui/back", "ui/heart"}));
}

// The list is the truth for its root: a listed file need not be there (served apart), an unlisted
// one is not found, paths that would leave the root are ignored; a root without a list behind it
// still adds what the listed one lacks, and never replaces its keys.
TEST(ResourcesIndex, OnlyWhatTheListNamesBelowTheRoot) {
  TempDir temp;
  const fs::path listed = temp.path() / "listed", walked = temp.path() / "walked";
  Write(listed / "images/ui/heart.svg", "x");
  Write(listed / "images/ui/unlisted.svg", "x");
  Write(listed / "text/unlisted.json", "{}");
  Write(listed / kContentIndex,
        "images/ui/heart.svg\r\nimages/bg/served.svg\n\nimages/../../escape.svg\n/images/ui/absolute.svg\n"
        "text/menu.json");
  Write(temp.path() / "escape.svg", "x");
  Write(walked / "images/ui/heart.svg", "x");
  Write(walked / "images/ui/other.svg", "x");
  Write(walked / "text/unlisted.json", "{}");
  Resources r;
  r.AddRoot(listed);
  r.AddRoot(walked);
  EXPECT_EQ(r.LoadSprite("ui/heart")->file, listed / "images/ui/heart.svg");
  EXPECT_EQ(r.LoadSprite("bg/served")->file, listed / "images/bg/served.svg");
  EXPECT_EQ(r.LoadSprite("ui/other")->file, walked / "images/ui/other.svg");
  EXPECT_FALSE(r.HasSprite("ui/unlisted"));
  EXPECT_FALSE(r.HasSprite("../../escape"));
  EXPECT_FALSE(r.HasSprite("ui/absolute"));
  EXPECT_EQ(r.FindContent("text/menu.json"), listed / "text/menu.json");
  EXPECT_EQ(r.FindContent("text/unlisted.json"), walked / "text/unlisted.json");
  Resources alone;
  alone.AddRoot(listed);
  EXPECT_EQ(alone.FindContent("images/../../escape.svg"), fs::path());
  EXPECT_EQ(alone.FindContent("images/ui/unlisted.svg"), fs::path());
}

TEST(ResourcesIndex, ReadWholeFile) {
  TempDir temp;
  std::string big(100000, 'a');
  big[54321] = '\0';
  Write(temp.path() / "big", big);
  Write(temp.path() / "empty", "");
  std::string out = "old";
  EXPECT_TRUE(ReadWholeFile(temp.path() / "big", out));
  EXPECT_EQ(out, big);
  EXPECT_TRUE(ReadWholeFile(temp.path() / "empty", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ReadWholeFile(temp.path() / "none", out));
  EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace lumi
