/*
 * Turns content roots into maps from key to path, then hands out cached shared handles by key.
 * AddRoot fills three maps, from the root's list when ReadIndex finds one and otherwise by walking
 * folders, and keeps roots_ and indexes_ in step so that FindContent can pair them by position.
 * The Load functions consult those maps once for a key and keep the result, so roots have to be
 * added before the keys they supply are loaded.
 */
#include "app/resources.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string_view>

namespace lumi {

namespace fs = std::filesystem;

namespace {
// The comparison is case-sensitive: ".png" matches and ".PNG" does not.
bool HasExtension(const fs::path& p, std::initializer_list<const char*> exts) {
  std::string ext = p.extension().string();
  for (const char* e : exts)
    if (ext == e) return true;
  return false;
}

void Scan(const fs::path& dir, std::initializer_list<const char*> exts, std::map<std::string, fs::path>& into) {
  std::error_code ec;
  // A root need not have each of the folders: a missing one adds no keys.
  if (!fs::is_directory(dir, ec)) return;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    if (!HasExtension(p, exts)) continue;
    // The iterator's paths start with `dir`: a lexical relative path needs no look-ups of links.
    fs::path rel = p.lexically_relative(dir);
    // The key is the path below dir without its last extension: images/a/b.png gives "a/b".
    if (rel.empty()) continue;
    rel.replace_extension();
    into.emplace(rel.generic_string(), p);  // an earlier root keeps its key
  }
}

// Whether a listed path stays below its root: relative, and without a ".." part.
bool Below(std::string_view rel) {
  // Parts are compared whole, so "a/../b" is refused while "a..b/c" passes.
  if (rel.empty() || rel.front() == '/') return false;
  for (std::size_t at = 0; at <= rel.size();) {
    std::size_t end = std::min(rel.find('/', at), rel.size());
    if (rel.substr(at, end - at) == "..") return false;
    at = end + 1;
  }
  return true;
}

// The files a root lists, or nothing when it has no list.
std::optional<std::set<std::string, std::less<>>> ReadIndex(const fs::path& root) {
  std::string text;
  // No list and an empty list differ: nullopt makes AddRoot walk the folders, while an empty set
  // means the root offers nothing.
  if (!ReadWholeFile(root / kContentIndex, text)) return std::nullopt;
  std::set<std::string, std::less<>> files;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Below(line)) files.emplace(line);
  }
  return files;
}

// The listed files below one folder of the root, as Scan finds them (with string operations only:
// the page's start notices a path object made per file).
void FromIndex(const fs::path& root, const std::set<std::string, std::less<>>& files, const std::string& folder,
               std::initializer_list<const char*> exts, std::map<std::string, fs::path>& into) {
  const std::string prefix = folder + "/";
  const std::string base = (root / folder).generic_string() + "/";
  // The set is sorted, so the paths that share the prefix lie side by side, and the loop can stop
  // at the first one without it.
  for (auto it = files.lower_bound(prefix); it != files.end() && it->compare(0, prefix.size(), prefix) == 0; ++it) {
    std::string_view rel = std::string_view(*it).substr(prefix.size());
    std::size_t slash = rel.rfind('/');
    std::size_t dot = rel.rfind('.');
    // The dot must belong to the last part and not start it: "a.b/c" and "a/.png" are skipped,
    // while "a/x.v2.png" goes on and gets the key "a/x.v2".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
        dot == (slash == std::string_view::npos ? 0 : slash + 1))
      continue;  // no extension (a name that starts with a dot has none)
    bool known = false;
    for (const char* e : exts) known = known || rel.substr(dot) == e;
    if (!known) continue;
    into.emplace(std::string(rel.substr(0, dot)), fs::path(base + std::string(rel)));
  }
}

// Assembles the value byte by byte, so the result does not depend on the machine's byte order.
uint32_t Le32(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24); }
}  // namespace

void Resources::AddRoot(const fs::path& root) {
  roots_.push_back(root);
  indexes_.push_back(ReadIndex(root));
  if (const auto& files = indexes_.back()) {
    FromIndex(root, *files, "images", {".svg", ".png"}, images_);
    FromIndex(root, *files, "sounds", {".wav", ".ogg"}, sounds_);
    FromIndex(root, *files, "clips", {".json", ".clip"}, clips_);
    return;
  }
  Scan(root / "images", {".svg", ".png"}, images_);
  Scan(root / "sounds", {".wav", ".ogg"}, sounds_);
  Scan(root / "clips", {".json", ".clip"}, clips_);
}

// A key without a file is cached too, so a root added later does not change a handle that was
// already given out.
Sprite Resources::LoadSprite(const std::string& key) {
  if (key.empty()) return nullptr;
  auto it = sprite_cache_.find(key);
  if (it != sprite_cache_.end()) return it->second;
  auto a = std::make_shared<SpriteAsset>();
  a->key = key;
  auto slash = key.rfind('/');
  a->name = slash == std::string::npos ? key : key.substr(slash + 1);
  if (auto f = images_.find(key); f != images_.end()) a->file = f->second;
  return sprite_cache_[key] = a;
}

AudioClip Resources::LoadClip(const std::string& key) {
  if (key.empty()) return nullptr;
  auto it = clip_cache_.find(key);
  if (it != clip_cache_.end()) return it->second;
  auto a = std::make_shared<ClipAsset>();
  a->key = key;
  if (auto f = sounds_.find(key); f != sounds_.end()) {
    a->file = f->second;
    // The length is read once, on the first load. A clip that is not a RIFF/WAVE file, such as an
    // .ogg, keeps 0.
    a->length = WavLength(a->file);
  }
  return clip_cache_[key] = a;
}

VideoClip Resources::LoadVideo(const std::string& key) {
  if (key.empty()) return nullptr;
  auto it = video_cache_.find(key);
  if (it != video_cache_.end()) return it->second;
  auto a = std::make_shared<VideoAsset>();
  a->key = key;
  if (auto f = clips_.find(key); f != clips_.end()) a->file = f->second;
  return video_cache_[key] = a;
}

std::vector<std::string> Resources::SpriteKeysIn(const std::string& folder) const {
  std::vector<std::string> out;
  std::string prefix = folder + "/";
  for (auto it = images_.lower_bound(prefix); it != images_.end(); ++it) {
    // Keys are sorted, so the first one without the prefix ends the folder. A key with a further
    // '/' lies in a subfolder and is passed over.
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (it->first.find('/', prefix.size()) == std::string::npos) out.push_back(it->first);
  }
  return out;
}

fs::path Resources::FindContent(const std::string& relative) const {
  std::error_code ec;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const auto& files = indexes_[i];
    // For a root with a list the answer comes from the list alone, by exact text, so the returned
    // path may not exist on disk.
    if (files ? files->count(relative) != 0 : fs::exists(roots_[i] / relative, ec)) return roots_[i] / relative;
  }
  return {};
}

bool ReadWholeFile(const fs::path& file, std::string& out) {
  out.clear();
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return false;
  char buffer[16384];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) out.append(buffer, n);
  // fread returns 0 at the end and on an error alike, and ferror tells them apart. After an error
  // `out` holds what was read so far.
  return std::ferror(f.get()) == 0;
}

float WavLength(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return 0;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
  uint32_t byte_rate = 0;
  // The bound ends the search in a damaged file made of endless small chunks.
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return 0;
    uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
      byte_rate = Le32(fmt + 8);
      // Chunks are padded to an even length: an 18-byte fmt chunk has 2 bytes left to skip, and a
      // 5-byte chunk takes up 6.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // Length is data bytes over bytes per second: 352800 / 176400 gives 2 seconds. A data chunk
      // met before any fmt chunk gives 0, as the rate is still unknown.
      return byte_rate ? static_cast<float>(size) / static_cast<float>(byte_rate) : 0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

}  // namespace lumi
