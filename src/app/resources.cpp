#include "app/resources.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace lumi {

namespace fs = std::filesystem;

namespace {
void Scan(const fs::path& dir, std::initializer_list<const char*> exts, std::map<std::string, fs::path>& into) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; it != end;
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec)) continue;
    const fs::path& p = it->path();
    std::string ext = p.extension().string();
    bool ok = false;
    for (const char* e : exts) ok = ok || ext == e;
    if (!ok) continue;
    // The iterator's paths start with `dir`: a lexical relative path needs no look-ups of links.
    fs::path rel = p.lexically_relative(dir);
    if (rel.empty()) continue;
    rel.replace_extension();
    into.emplace(rel.generic_string(), p);  // an earlier root keeps its key
  }
}

uint32_t Le32(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24); }
}  // namespace

void Resources::AddRoot(const fs::path& root) {
  roots_.push_back(root);
  Scan(root / "images", {".svg", ".png"}, images_);
  Scan(root / "sounds", {".wav", ".ogg"}, sounds_);
  Scan(root / "clips", {".json", ".clip"}, clips_);
}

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
    if (it->first.compare(0, prefix.size(), prefix) != 0) break;
    if (it->first.find('/', prefix.size()) == std::string::npos) out.push_back(it->first);
  }
  return out;
}

fs::path Resources::FindContent(const std::string& relative) const {
  std::error_code ec;
  for (auto& r : roots_)
    if (fs::exists(r / relative, ec)) return r / relative;
  return {};
}

float WavLength(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char head[12];
  if (!in.read(reinterpret_cast<char*>(head), 12)) return 0;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return 0;
  uint32_t byte_rate = 0;
  for (int guard = 0; guard < 64; ++guard) {
    unsigned char chunk[8];
    if (!in.read(reinterpret_cast<char*>(chunk), 8)) return 0;
    uint32_t size = Le32(chunk + 4);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return 0;
      byte_rate = Le32(fmt + 8);
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      return byte_rate ? static_cast<float>(size) / static_cast<float>(byte_rate) : 0;
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return 0;
}

}  // namespace lumi
