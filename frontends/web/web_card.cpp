#include "web_card.h"

#include <emscripten/emscripten.h>

#include <utility>

#include "codec/qr_encoder.h"
#include "results/ResultCard.h"
#include "web_game.h"

// The commands (floats) and their NUL-separated strings, copied by the page at once.
EM_JS(int, lumi_web_card,
      (const float* cmd, int count, const char* strings, int length, int w, int h, const char* name), {
        var text = new TextDecoder().decode(HEAPU8.slice(strings, strings + length));
        var list = HEAPF32.slice(cmd >> 2, (cmd >> 2) + count);
        var ok = Module.lumiWeb.card(list, text.split(String.fromCharCode(0)), w, h, UTF8ToString(name));
        return ok ? 1 : 0;
      });

namespace lumi {

namespace card {

// The desktop's QR library is not built for the page: the page's card has the game's own encoder.
std::vector<uint8_t> QrModules(const std::string& text, int& width) { return qr::Encode(text, width); }

}  // namespace card

std::string WebCardPainter::Paint(Engine&, const std::vector<DrawItem>& items, int width, int height,
                                  const std::string& name, std::string& error) {
  return game_.PaintCard(items, width, height, name, error);
}

std::string WebGame::PaintCard(const std::vector<DrawItem>& items, int width, int height, const std::string& name,
                               std::string& error) {
  std::string safe = name;
  for (char& ch : safe)
    if (ch == '/' || ch == '\\' || ch == ':') ch = '_';
  // The screen's last commands stay as they are: the card is built into lists of its own.
  std::vector<float> commands;
  std::string strings;
  int count = 0;
  std::swap(commands, commands_);
  std::swap(strings, strings_);
  std::swap(count, string_count_);
  ScreenMap map;
  map.scale = 1;
  map.height = static_cast<float>(height);
  Build(items, map);
  const bool taken = lumi_web_card(commands_.data(), static_cast<int>(commands_.size()), strings_.data(),
                                   static_cast<int>(strings_.size()), width, height, safe.c_str()) != 0;
  std::swap(commands, commands_);
  std::swap(strings, strings_);
  std::swap(count, string_count_);
  if (!taken) {
    error = "the page cannot draw pictures of its own";
    return {};
  }
  return safe;
}

}  // namespace lumi
