#include "app/platform.h"

#if !defined(__EMSCRIPTEN__)
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include <charconv>
#include <ctime>

namespace lumi {

Reachability CheckInterfaces() {
#if defined(__EMSCRIPTEN__)
  // A page sees no interfaces; the web front-end's backend asks the browser instead.
  return Reachability::NotReachable;
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    int fam = a->ifa_addr->sa_family;
    if (fam == AF_INET || fam == AF_INET6) { up = true; break; }
  }
  freeifaddrs(list);
  return up ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
#endif
}

LocalDate SystemToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

bool ParseDate(const std::string& text, LocalDate& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    auto r = std::from_chars(text.data() + pos, text.data() + pos + len, v);
    return r.ec == std::errc() && r.ptr == text.data() + pos + len;
  };
  LocalDate d;
  if (!num(0, 4, d.year) || !num(5, 2, d.month) || !num(8, 2, d.day)) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1]) return false;
  bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.month == 2 && d.day == 29 && !leap) return false;
  out = d;
  return true;
}

Reachability PlatformBackend::CheckReachability() { return CheckInterfaces(); }
LocalDate PlatformBackend::Today() { return SystemToday(); }

}  // namespace lumi
