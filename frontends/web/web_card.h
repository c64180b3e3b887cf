// The page's painter of composed pictures (the result card): the game's draw list becomes the
// page's drawing commands, which lumicel-web.js draws on a canvas of its own, once the pictures it
// shows are loaded, and encodes as PNG. The next share sends that picture: the share sheet with
// the file where the browser can share files, else a download.
#pragma once
#include <string>
#include <vector>

#include "app/card.h"

namespace lumi {

class WebGame;

class WebCardPainter : public CardPainter {
 public:
  explicit WebCardPainter(WebGame& game) : game_(game) {}
  std::string Paint(Engine& engine, const std::vector<DrawItem>& items, int width, int height, const std::string& name,
                    std::string& error) override;

 private:
  WebGame& game_;
};

}  // namespace lumi
