// The current UTC time as an RFC 3339 text.
#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// Formats a UTC time given as seconds and nanoseconds since the epoch:
// "YYYY-MM-DDTHH:MM:SS[.fff|.ffffff|.fffffffff]+00:00", the fraction left
// out when zero and otherwise as short as whole milli- or microseconds allow.
std::string format_rfc3339(int64_t seconds, uint32_t nanos);

// The timestamp text of now, from the real-time clock.
std::string now_rfc3339();

}  // namespace kelvane
