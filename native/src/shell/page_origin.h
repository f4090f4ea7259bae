// The page's own origin, kelvane://localhost: the scheme and host the
// embedded front end is served from, and which addresses count as the page
// itself. The one home of that rule for the shell (navigation, the bridge
// script's reach, its schemes' checks) and the web-process extension. Plain
// C++, no GLib; any thread.
#pragma once

#include <string_view>

namespace kelvane::shell {

inline constexpr std::string_view kPageScheme = "kelvane";
// The host of the page and of its ipc:// and asset:// addresses.
inline constexpr std::string_view kPageHost = "localhost";
inline constexpr std::string_view kPageOrigin = "kelvane://localhost";

// True when `uri` is on the page's own origin, kelvane://localhost (no port,
// no user part), followed by nothing or by a path, query or fragment.
constexpr bool is_own_page_address(std::string_view uri) {
  if (!uri.starts_with(kPageOrigin)) return false;
  std::string_view rest = uri.substr(kPageOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace kelvane::shell
