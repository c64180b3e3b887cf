// Packaged resources looked up by exact key: pictures (sprites), sound clips and video clips.
// A key is a path below the images/, sounds/ or clips/ folder of a content root, without extension.
#pragma once
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace lumi {

struct SpriteAsset {
  std::string key;             // e.g. "남_귀여움/서준"
  std::string name;            // the object name: the last part of the key ("서준")
  std::filesystem::path file;  // empty when the key is not packaged
};
using Sprite = std::shared_ptr<const SpriteAsset>;

struct ClipAsset {
  std::string key;  // e.g. "sfx/button"
  std::filesystem::path file;
  float length = 0;  // seconds
};
using AudioClip = std::shared_ptr<const ClipAsset>;

struct VideoAsset {
  std::string key;
  std::filesystem::path file;
};
using VideoClip = std::shared_ptr<const VideoAsset>;

// A content root may hold a list of its files, made when its content is staged (kContentIndex:
// one path relative to the root a line, with '/' between folders). Such a root is read from its
// list, without walking its folders or asking the file system whether a file is there: the list
// may also name files that are served apart (a web page's pictures).
inline constexpr const char* kContentIndex = "files.txt";

class Resources {
 public:
  // Scans images/, sounds/ and clips/ of every root (or reads its list of files); a later root
  // does not replace an earlier key.
  void AddRoot(const std::filesystem::path& root);
  const std::vector<std::filesystem::path>& Roots() const { return roots_; }

  bool HasSprite(const std::string& key) const { return images_.count(key) != 0; }
  bool HasClip(const std::string& key) const { return sounds_.count(key) != 0; }
  bool HasVideo(const std::string& key) const { return clips_.count(key) != 0; }

  // Shared handles from a cache by key. A key that is not packaged gives a handle with an
  // empty file (drawn as a neutral silhouette) rather than nothing, so callers never fail.
  Sprite LoadSprite(const std::string& key);
  AudioClip LoadClip(const std::string& key);
  VideoClip LoadVideo(const std::string& key);

  // Keys directly inside a folder of images (e.g. "남_귀여움"), sorted by key.
  std::vector<std::string> SpriteKeysIn(const std::string& folder) const;
  // The first content root's file at a relative path (e.g. "text/people.json"), or empty.
  std::filesystem::path FindContent(const std::string& relative) const;

 private:
  std::vector<std::filesystem::path> roots_;
  std::vector<std::optional<std::set<std::string, std::less<>>>> indexes_;  // per root: its listed files
  std::map<std::string, std::filesystem::path> images_, sounds_, clips_;
  std::map<std::string, Sprite> sprite_cache_;
  std::map<std::string, AudioClip> clip_cache_;
  std::map<std::string, VideoClip> video_cache_;
};

// The whole of a file, read in one piece (cheaper than a stream, which a page's start notices);
// false when it cannot be read.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out);

// Length in seconds of a PCM WAV file, 0 when it cannot be read.
float WavLength(const std::filesystem::path& file);

}  // namespace lumi
