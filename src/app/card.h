// Pictures the game composes off screen (the result card): a draw list in canvas units that the
// front-end rasterises to a PNG file. The front-end installs the painter; without one nothing is
// written and the game shares the message alone.
#pragma once
#include <string>
#include <vector>

#include "app/render.h"

namespace lumi {

class CardPainter {
 public:
  virtual ~CardPainter() = default;
  // Draws `items` (canvas units, y up, origin bottom-left) on a white picture of `width` x
  // `height` pixels, one pixel a canvas unit, and saves it as `name` in the painter's folder.
  // Returns the file's path, or "" with `error` set.
  virtual std::string Paint(Engine& engine, const std::vector<DrawItem>& items, int width, int height,
                            const std::string& name, std::string& error) = 0;
};

// The painter the game uses; null (the default) when the front-end has none.
CardPainter* TheCardPainter();
void SetCardPainter(CardPainter* painter);

}  // namespace lumi
