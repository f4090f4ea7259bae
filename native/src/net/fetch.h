// The text fetch: one HTTP or HTTPS GET, its body answered as UTF-8 text.
//
// Every call uses a fresh client and connection that end with the call; no
// proxy, cookie or connection outlives it. Thread-safe (the client library is
// initialised once, on first use).
#pragma once

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>

namespace kelvane::net {

// The largest body that fetch_text accepts, in bytes (10 MiB).
inline constexpr size_t kMaxBodyBytes = 10 * 1024 * 1024;
// The limit on one whole exchange, from the call to the body's last byte.
inline constexpr std::chrono::milliseconds kFetchTimeout{10'000};
// The longest address accepted, in bytes (64 KiB).
inline constexpr size_t kMaxUrlBytes = 64 * 1024;
// The most header bytes one response may send (100 KiB, the client's own
// limit for one header line).
inline constexpr size_t kMaxHeaderBytes = 100 * 1024;
// Redirects followed before the request fails.
inline constexpr long kMaxRedirects = 5;

// GETs `url` (http or https only) with no header or body of the program's
// own, following up to kMaxRedirects redirects, verifying an HTTPS server's
// certificate chain against the system's trust store, within kFetchTimeout.
// On success returns the body with each invalid UTF-8 sequence replaced by
// U+FFFD (a charset named by the server is not consulted).
// On failure returns:
//   - "<final url>: status code <n>" for a status of 400 or above, followed
//     by " (redirected from <url>)" when the request was redirected;
//   - "response body too large: more than 10485760 bytes" for a longer body;
//   - "response header too large" for a response whose header is longer
//     than kMaxHeaderBytes;
//   - "URL too long" for an address longer than kMaxUrlBytes (nothing sent);
//   - the client's own message for anything else (bad address, other scheme,
//     name resolution, connection, TLS, time limit, too many redirects).
std::expected<std::string, std::string> fetch_text(const std::string& url);

}  // namespace kelvane::net
