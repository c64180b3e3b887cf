/*
 * Picks the running engine's session, or one static fallback without an engine.
 */
#include "app/session.h"

#include "app/engine.h"

namespace lumi {

Session& Session::Current() {
  if (Engine* e = Engine::Current()) return e->session();
  static Session outside;
  return outside;
}

}  // namespace lumi
