// The store links of ButtonManager: this app's page, the maker's page and the 29 promoted apps.
// Some promotion links also close the promotion popup, always or only on the main menu.
#include <array>

#include "app/engine.h"
#include "shell/ButtonManager.h"
#include "shell/OpenStorePage.h"
#include "shell/scene_names.h"

namespace lumi {

ButtonManager::PopUpRule ButtonManager::PromoPopUpRule(int n) {
  switch (n) {
    case 7:
    case 9:
      return PopUpRule::Hide;
    case 6:
    case 8:
    case 12:
    case 13:
    case 19:
    case 21:
    case 22:
      return PopUpRule::HideOnMainMenu;
    default:
      return PopUpRule::Keep;
  }
}

void ButtonManager::DescribePromoLinks(Describer& d) {
  d.Op("AppPage", [this] { AppPage(); });
  d.Op("TotalAppPage", [this] { TotalAppPage(); });
  static const std::array<std::string, kPromoCount> kOps = [] {
    std::array<std::string, kPromoCount> names;
    for (int n = 1; n <= kPromoCount; ++n) names[static_cast<std::size_t>(n - 1)] = "PromoAppPage" + std::to_string(n);
    return names;
  }();
  for (int n = 1; n <= kPromoCount; ++n) d.Op(kOps[static_cast<std::size_t>(n - 1)], [this, n] { PromoAppPage(n); });
}

void ButtonManager::AppPage() { OpenStorePage(*this, engine().settings().OwnStorePageUrl); }

void ButtonManager::TotalAppPage() { OpenStorePage(*this, engine().settings().DeveloperPageUrl); }

void ButtonManager::PromoAppPage(int n) {
  if (n < 1 || n > kPromoCount) return;
  OpenStorePage(*this, engine().settings().PromoStorePageUrl(n));
  const PopUpRule rule = PromoPopUpRule(n);
  const bool hide = rule == PopUpRule::Hide ||
                    (rule == PopUpRule::HideOnMainMenu && SceneManager::ActiveSceneName() == scene::kMainMenu);
  if (hide && PopUp) PopUp->SetActive(false);
}

}  // namespace lumi
