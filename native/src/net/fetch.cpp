// Opens the network module on the first fetch: libcurl brings some thirty
// shared libraries (TLS, HTTP/2, Kerberos, LDAP) that nothing else needs.
#include "net/fetch.h"

#include <mutex>

#include "net/curl_fetch.h"
#include "platform/modules.h"

namespace kelvane::net {

std::expected<std::string, std::string> fetch_text(const std::string& url) {
  static std::once_flag once;
  static std::expected<TextFetcher, std::string> fetcher = std::unexpected(std::string());
  std::call_once(once, [] {
    auto entry =
        open_module_entry("libkelvane-net.so", KELVANE_NET_MODULE_BUILT, "kelvane_net_entry");
    if (entry)
      fetcher = reinterpret_cast<decltype(&kelvane_net_entry)>(*entry)();
    else
      fetcher = std::unexpected("the network module cannot be loaded: " + entry.error());
  });
  if (!fetcher) return std::unexpected(fetcher.error());
  return (*fetcher)(url);
}

}  // namespace kelvane::net
