/*
 * Parses dates in the strict YYYY-MM-DD form and gives the backend its default answers from the
 * platform services.
 */
#include "app/platform.h"

#include <charconv>

namespace lumi {

bool ParseDate(const std::string& text, LocalDate& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  // from_chars stops at the first character it cannot use, so "1x" ends short of its field and is
  // refused.
  auto num = [&](std::size_t pos, std::size_t len, int& v) {
    auto r = std::from_chars(text.data() + pos, text.data() + pos + len, v);
    return r.ec == std::errc() && r.ptr == text.data() + pos + len;
  };
  LocalDate d;
  if (!num(0, 4, d.year) || !num(5, 2, d.month) || !num(8, 2, d.day)) return false;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first, which keeps the kDays index within 0 to 11.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > kDays[d.month - 1]) return false;
  bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  if (d.month == 2 && d.day == 29 && !leap) return false;
  out = d;
  return true;
}

Reachability PlatformBackend::CheckReachability() { return CheckInterfaces(); }
LocalDate PlatformBackend::Today() { return SystemToday(); }

}  // namespace lumi
