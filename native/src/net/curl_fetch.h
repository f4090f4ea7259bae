// The text fetch on libcurl, built into the network module (see fetch.h for
// what it does). The module hands it out through `kelvane_net_entry`, the one
// symbol the module exports.
#pragma once

#include <expected>
#include <string>

namespace kelvane::net {

std::expected<std::string, std::string> fetch_text_with_curl(const std::string& url);

using TextFetcher = decltype(&fetch_text_with_curl);

}  // namespace kelvane::net

extern "C" kelvane::net::TextFetcher kelvane_net_entry();
