// The window's painter of composed pictures (the result card): drawn off screen by the same
// renderer as the screens and saved as PNG in a folder — the user's pictures folder
// (`xdg-user-dir PICTURES`) when asked and found, else the given fallback folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "app/card.h"

namespace lumi {

class SdlCardPainter : public CardPainter {
 public:
  SdlCardPainter(std::filesystem::path fallback, bool pictures_folder)
      : fallback_(std::move(fallback)), pictures_(pictures_folder) {}
  std::string Paint(Engine& engine, const std::vector<DrawItem>& items, int width, int height, const std::string& name,
                    std::string& error) override;
  // The folder the next picture goes to.
  std::filesystem::path Folder() const;

 private:
  std::filesystem::path fallback_;
  bool pictures_;
};

// The user's pictures folder by `xdg-user-dir PICTURES`, or "" when there is none.
std::filesystem::path PicturesFolder();

}  // namespace lumi
