// The entry point of the network module.
#include "net/curl_fetch.h"

extern "C" __attribute__((visibility("default"))) kelvane::net::TextFetcher kelvane_net_entry() {
  return &kelvane::net::fetch_text_with_curl;
}
