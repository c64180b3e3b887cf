// The page's full screen: the settings popup's switch asks the browser for it where the browser
// allows it, and leaves it again.
#include <emscripten/emscripten.h>

#include "web_game.h"

EM_JS(int, lumi_web_can_fullscreen, (), { return Module.lumiWeb.canFullscreen() ? 1 : 0; });
EM_JS(int, lumi_web_is_fullscreen, (), { return Module.lumiWeb.isFullscreen() ? 1 : 0; });
EM_JS(void, lumi_web_set_fullscreen, (int on), { Module.lumiWeb.setFullscreen(on != 0); });

namespace lumi {

bool WebBackend::CanFullscreen() { return lumi_web_can_fullscreen() != 0; }
bool WebBackend::IsFullscreen() { return lumi_web_is_fullscreen() != 0; }
void WebBackend::SetFullscreen(bool on) { lumi_web_set_fullscreen(on ? 1 : 0); }

}  // namespace lumi
