/*
 * Turns the settings text into a checked Settings value, or into nullopt with a message that says
 * what is wrong. LoadSettings reads the file and puts its path into the message; ParseSettings
 * checks key by key and stops at the first failure, so a caller gets a complete value or none. The
 * predicates in the unnamed namespace hold the accepted forms. Lookup and IsStoreAddress then work
 * on a parsed value.
 */
#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "app/resources.h"

namespace lumi {

namespace {
using json = nlohmann::json;

// Walks the parts one at a time: each must open with a lowercase letter, and its run of letters,
// digits and underscores must stop at a dot or at the end. "com.example" has two parts and passes;
// "com" has one and fails.
bool IsPackageId(const std::string& s) {
  // reverse-domain: at least two dot-separated parts of [a-z][a-z0-9_]*
  int parts = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    // The cast matters: the cctype functions are undefined for a negative char, which a byte above
    // 0x7F can be.
    if (!std::islower(static_cast<unsigned char>(s[i]))) return false;
    while (i < s.size() && (std::islower(static_cast<unsigned char>(s[i])) ||
                            std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '_'))
      ++i;
    ++parts;
    if (i == s.size()) break;
    if (s[i] != '.') return false;
    ++i;
    // A dot at the very end, as in "com.example.", leaves no part after it; the loop would
    // otherwise stop with two parts counted and accept it.
    if (i == s.size()) return false;
  }
  return parts >= 2;
}

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsHex32(const std::string& s) {
  if (s.size() != 32) return false;
  for (char c : s)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

bool IsAdUnit(const std::string& s) {
  const std::string pre = "ca-app-pub-";
  if (s.compare(0, pre.size(), pre) != 0) return false;
  // In "ca-app-pub-12/34" the prefix takes 11 characters, `sep` is 13, and "12" and "34" are
  // tested. A second separator fails as a non-digit, an empty number in AllDigits.
  auto sep = s.find_first_of("/~", pre.size());
  if (sep == std::string::npos) return false;
  return AllDigits(s.substr(pre.size(), sep - pre.size())) && AllDigits(s.substr(sep + 1));
}

// "https://HOST/PATH?id=VALUE" → VALUE when host and path match.
bool StoreQuery(const Settings& s, const std::string& url, const std::string& path, std::string& value) {
  std::string head = "https://" + s.storeHost + path + "?id=";
  if (url.compare(0, head.size(), head) != 0) return false;
  value = url.substr(head.size());
  // The id must run to the end of the address: a further parameter, a fragment or a path after it
  // is refused, and so is an empty id.
  return !value.empty() && value.find_first_of("&#?=/ ") == std::string::npos;
}

bool GetString(const json& j, const char* key, std::string& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) {
    error = std::string("\"") + key + "\" is missing or not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

std::optional<std::string> Settings::Lookup(const std::string& name) const {
  if (name == "OwnStorePageUrl") return OwnStorePageUrl;
  if (name == "DeveloperPageUrl") return DeveloperPageUrl;
  if (name == "android_banner_id") return android_banner_id;
  if (name == "ios_banner_id") return ios_banner_id;
  if (name == "android_interstitial_id") return android_interstitial_id;
  if (name == "ios_interstitial_id") return ios_interstitial_id;
  if (name == "testDeviceId") return testDeviceId;
  const std::string pre = "PromoStorePageUrl", tpre = "PromoTitle";
  // Gives the number after the prefix, or 0 for no match, which the ifs below take as false. With
  // 29 promos "PromoTitle7" gives 7 and "PromoTitle30" gives 0. Two digits at most keep stoi in
  // range, and the check against promos.size() keeps at() from throwing.
  auto num = [&](const std::string& p) -> int {
    if (name.compare(0, p.size(), p) != 0) return 0;
    std::string rest = name.substr(p.size());
    if (!AllDigits(rest) || rest.size() > 2) return 0;
    int n = std::stoi(rest);
    return n >= 1 && n <= static_cast<int>(promos.size()) ? n : 0;
  };
  if (int n = num(pre)) return PromoStorePageUrl(n);
  if (int n = num(tpre)) return PromoTitle(n);
  return std::nullopt;
}

std::optional<Settings> ParseSettings(const std::string& text, std::string& error) {
  // With exceptions turned off, malformed text comes back as a discarded value instead of
  // throwing.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  // A key the game does not know is a mistake in the file (a misspelt "developerMode" would
  // otherwise quietly keep its default).
  static const char* const kKeys[] = {
      "storeHost",     "OwnStorePageUrl",         "DeveloperPageUrl",    "promotedApps", "android_banner_id",
      "ios_banner_id", "android_interstitial_id", "ios_interstitial_id", "testDeviceId", "developerMode"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (std::find_if(std::begin(kKeys), std::end(kKeys), [&](const char* k) { return key == k; }) == std::end(kKeys)) {
      error = "unknown key \"" + key + "\"";
      return std::nullopt;
    }
  }
  Settings s;
  if (!GetString(j, "storeHost", s.storeHost, error)) return std::nullopt;
  // The host is checked before any address is, since StoreQuery builds its prefix from it.
  // Refusing ':', '@' and '/' keeps a port, a user part or a path out of that prefix.
  for (char c : s.storeHost)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-')) {
      error = "\"storeHost\" is not a host name";
      return std::nullopt;
    }
  if (!GetString(j, "OwnStorePageUrl", s.OwnStorePageUrl, error) ||
      !GetString(j, "DeveloperPageUrl", s.DeveloperPageUrl, error) ||
      !GetString(j, "android_banner_id", s.android_banner_id, error) ||
      !GetString(j, "ios_banner_id", s.ios_banner_id, error) ||
      !GetString(j, "android_interstitial_id", s.android_interstitial_id, error) ||
      !GetString(j, "ios_interstitial_id", s.ios_interstitial_id, error) ||
      !GetString(j, "testDeviceId", s.testDeviceId, error))
    return std::nullopt;
  std::string v;
  if (!StoreQuery(s, s.OwnStorePageUrl, "/store/apps/details", v) || !IsPackageId(v)) {
    error = "\"OwnStorePageUrl\" is not an app page on the store host";
    return std::nullopt;
  }
  if (!StoreQuery(s, s.DeveloperPageUrl, "/store/apps/dev", v) || !AllDigits(v)) {
    error = "\"DeveloperPageUrl\" is not a developer page with a numeric id on the store host";
    return std::nullopt;
  }
  auto promos = j.find("promotedApps");
  if (promos == j.end() || !promos->is_array() || promos->size() != 29) {
    error = "\"promotedApps\" must list 29 apps";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < promos->size(); ++i) {
    const json& p = (*promos)[i];
    PromoApp app;
    std::string where = "promotedApps[" + std::to_string(i) + "]";
    if (!p.is_object() || !GetString(p, "url", app.url, error) || !GetString(p, "title", app.title, error)) {
      error = where + ": " + (error.empty() ? "not an object" : error);
      return std::nullopt;
    }
    // Both keys are known to be there by now, so another size means an extra one.
    if (p.size() != 2) {
      error = where + ": only \"url\" and \"title\"";
      return std::nullopt;
    }
    if (!StoreQuery(s, app.url, "/store/apps/details", v) || !IsPackageId(v)) {
      error = where + ".url is not an app page on the store host";
      return std::nullopt;
    }
    s.promos.push_back(app);
  }
  for (auto* id : {&s.android_banner_id, &s.ios_banner_id, &s.android_interstitial_id, &s.ios_interstitial_id})
    if (!IsAdUnit(*id)) {
      error = "an ad unit identifier is not of the form ca-app-pub-N/N: " + *id;
      return std::nullopt;
    }
  if (!IsHex32(s.testDeviceId)) {
    error = "\"testDeviceId\" must be 32 hexadecimal digits";
    return std::nullopt;
  }
  // The one optional key: left out, it keeps the default false.
  if (auto dm = j.find("developerMode"); dm != j.end()) {
    if (!dm->is_boolean()) {
      error = "\"developerMode\" must be true or false";
      return std::nullopt;
    }
    s.developerMode = dm->get<bool>();
  }
  return s;
}

std::optional<Settings> LoadSettings(const std::filesystem::path& file, std::string& error) {
  std::string text;
  if (!ReadWholeFile(file, text)) {
    error = "cannot read settings file " + file.string();
    return std::nullopt;
  }
  auto s = ParseSettings(text, error);
  if (!s) error = file.string() + ": " + error;
  return s;
}

bool IsStoreAddress(const Settings& s, const std::string& url) {
  // The closing slash makes the host match whole: a longer host name, a port or an '@' after it
  // differs at that character. The loop then refuses spaces, control characters, bytes outside
  // ASCII, backslashes and quotes anywhere in the address.
  std::string head = "https://" + s.storeHost + "/";
  if (url.compare(0, head.size(), head) != 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '"' || c == '\'' || c == '`') return false;
  return true;
}

}  // namespace lumi
