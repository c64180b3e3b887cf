/*
 * Copies one title from the settings into a label, once, on waking.
 */
#include "shell/PromoTitle.h"

#include "app/engine.h"

namespace lumi {

LUMI_REGISTER_COMPONENT(PromoTitle)

void PromoTitle::Describe(Describer& d) { d.Field("App", &App); }

void PromoTitle::Awake() {
  const Settings& s = engine().settings();
  // App counts from 1, so a number equal to the list's size is valid.
  if (App < 1 || static_cast<std::size_t>(App) > s.promos.size() || !gameObject()->label) return;
  gameObject()->label->text = s.PromoTitle(App);
}

}  // namespace lumi
