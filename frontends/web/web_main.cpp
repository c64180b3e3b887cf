// The module's face towards the page: one game object with the calls lumicel-web.js makes.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "web_game.h"

namespace {

using emscripten::val;
using lumi::WebGame;

// The view is a window onto the vector's own floats, not a copy, and its length counts floats, not
// bytes. The page has to finish with it, or copy it, before the vector changes or the module's
// memory grows, since growth detaches the old buffer.
val Commands(const WebGame& g) {
  const auto& c = g.Commands();
  return val(emscripten::typed_memory_view(c.size(), c.data()));
}

// Copies the numbers one by one into a fresh JavaScript array, so that, unlike the view from
// Commands, the result stays good after later calls.
val FocusBox(const WebGame& g) {
  val out = val::array();
  for (float v : g.FocusBox()) out.call<void>("push", v);
  return out;
}

}  // namespace

// The strings are the names the page's script calls, so renaming one here breaks that script only
// when it runs. Commands and FocusBox are free functions taking the game as first parameter, which
// lets embind offer them as methods too.
EMSCRIPTEN_BINDINGS(lumicel) {
  emscripten::class_<WebGame>("Game")
      .constructor<>()
      .function("start", &WebGame::Start)
      .function("error", &WebGame::Error)
      .function("frame", &WebGame::Frame)
      .function("commands", &Commands)
      .function("strings", &WebGame::Strings)
      .function("imageFile", &WebGame::ImageFile)
      .function("invalidate", &WebGame::Invalidate)
      .function("fontsChanged", &WebGame::FontsChanged)
      .function("resize", &WebGame::Resize)
      .function("pointerDown", &WebGame::PointerDown)
      .function("pointerMove", &WebGame::PointerMove)
      .function("pointerUp", &WebGame::PointerUp)
      .function("pointerCancel", &WebGame::PointerCancel)
      .function("wheel", &WebGame::Wheel)
      .function("key", &WebGame::Key)
      .function("hasFocus", &WebGame::HasFocus)
      .function("focusText", &WebGame::FocusText)
      .function("focusBox", &FocusBox)
      .function("setFocusText", &WebGame::SetFocusText)
      .function("setComposition", &WebGame::SetComposition)
      .function("unfocus", &WebGame::Unfocus)
      .function("report", &WebGame::Report)
      .function("dump", &WebGame::Dump)
      .function("prefs", &WebGame::Prefs)
      .function("locate", &WebGame::Locate)
      .function("mirror", &WebGame::Mirror)
      .function("frameCount", &WebGame::FrameCount)
      .function("sceneName", &WebGame::SceneName)
      .function("hitPath", &WebGame::HitPath)
      .function("adShowing", &WebGame::AdShowing);
}
