/*
 * Turns a list of draw items into a PNG on disk and returns its path. Paint cleans the name, asks
 * Folder where to put it, draws into a fresh OffscreenFrame and saves that; an empty result means
 * drawing or saving failed, with the reason in `error`.
 */
#include "sdl/card_painter.h"

#include <array>
#include <cstdio>
#include <system_error>

#include "sdl/renderer.h"

namespace lumi {

namespace fs = std::filesystem;

fs::path PicturesFolder() {
  FILE* pipe = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (!pipe) return {};
  std::string out;
  std::array<char, 512> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), pipe)) out += buf.data();
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  std::error_code ec;
  // With an error_code, a path that cannot be looked up counts as no folder instead of throwing.
  if (out.empty() || !fs::is_directory(out, ec)) return {};
  return out;
}

fs::path SdlCardPainter::Folder() const {
  if (pictures_) {
    if (fs::path p = PicturesFolder(); !p.empty()) return p;
  }
  return fallback_;
}

std::string SdlCardPainter::Paint(Engine& engine, const std::vector<DrawItem>& items, int width, int height,
                                  const std::string& name, std::string& error) {
  std::string safe = name;
  // "a/b:c.png" becomes "a_b_c.png", one file name rather than a path through subfolders.
  for (char& ch : safe)
    if (ch == '/' || ch == '\\' || ch == ':') ch = '_';
  const fs::path folder = Folder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = folder / safe;
  OffscreenFrame frame(width, height);
  if (!frame.RenderItems(engine, items, error)) return {};
  if (!frame.SavePng(file.string(), error)) return {};
  return file.string();
}

}  // namespace lumi
