// The network check and the calendar on a POSIX system.
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <ctime>

#include "app/platform_services.h"

namespace lumi {

// Judges by the interfaces' state alone and sends nothing, so a yes does not prove that a remote
// host answers.
Reachability CheckInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return Reachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // An interface can be listed without an address, and its family is read below.
    if (!a->ifa_addr) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    int fam = a->ifa_addr->sa_family;
    if (fam == AF_INET || fam == AF_INET6) {
      up = true;
      break;
    }
  }
  // The loop breaks instead of returning so that the list is freed here.
  freeifaddrs(list);
  return up ? Reachability::ViaLocalAreaNetwork : Reachability::NotReachable;
}

LocalDate SystemToday() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  // March 5, 2024 arrives as 124, 2, 5.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

}  // namespace lumi
