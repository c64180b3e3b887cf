// The game's settings (content/settings.json), validated at start.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumi {

struct PromoApp {
  std::string url;    // PromoStorePageUrlN
  std::string title;  // shown in the app list
};

struct Settings {
  std::string storeHost;
  std::string OwnStorePageUrl;
  std::string DeveloperPageUrl;
  std::vector<PromoApp> promos;  // 29 entries, promoted app N at index N-1
  std::string android_banner_id, ios_banner_id, android_interstitial_id, ios_interstitial_id;
  std::string testDeviceId;
  bool developerMode = false;

  const std::string& PromoStorePageUrl(int n) const { return promos.at(n - 1).url; }
  const std::string& PromoTitle(int n) const { return promos.at(n - 1).title; }
  // A string setting by the name scene files use ("$settings.android_banner_id").
  std::optional<std::string> Lookup(const std::string& name) const;
};

// Reads and validates; on failure returns nullopt and a message naming the file and the field.
std::optional<Settings> LoadSettings(const std::filesystem::path& file, std::string& error);
std::optional<Settings> ParseSettings(const std::string& json_text, std::string& error);

// Whether an address may be opened: https on the store host, no user part, no odd port.
bool IsStoreAddress(const Settings& s, const std::string& url);

}  // namespace lumi
