/*
 * Formats a UTC time as RFC 3339 text, with the shortest fraction that shows the nanoseconds
 * exactly.
 */
#include "platform/clock.h"

#include <time.h>

#include <cstdio>

namespace kelvane {

std::string format_rfc3339(int64_t seconds, uint32_t nanos) {
  time_t t = static_cast<time_t>(seconds);
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                        tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string out(buf, static_cast<size_t>(n));
  if (nanos != 0) {
    // Picks three, six or nine digits: 1'500'000 ns gives ".001500", and 1'500 ns gives
    // ".000001500".
    if (nanos % 1'000'000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%03u", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      n = std::snprintf(buf, sizeof buf, ".%06u", nanos / 1'000);
    } else {
      n = std::snprintf(buf, sizeof buf, ".%09u", nanos);
    }
    out.append(buf, static_cast<size_t>(n));
  }
  out += "+00:00";
  return out;
}

std::string now_rfc3339() {
  struct timespec ts {};
  clock_gettime(CLOCK_REALTIME, &ts);
  // tv_nsec lies below one billion, so it fits in uint32_t.
  return format_rfc3339(ts.tv_sec, static_cast<uint32_t>(ts.tv_nsec));
}

}  // namespace kelvane
