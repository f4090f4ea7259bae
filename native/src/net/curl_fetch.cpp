/*
 * Fetches a URL over HTTP or HTTPS with libcurl and returns the body as text, or a message
 * explaining why it could not. fetch_text_with_curl parses the URL strictly, configures a new easy
 * handle and runs one blocking transfer. During that transfer, on_header and on_body share an
 * Exchange that caps header and body size and records why they stopped the transfer. Afterwards,
 * the HTTP status and the Exchange flags are checked in a fixed order to choose a single message.
 * The libcurl global set-up runs once per process, and std::exception is returned as error text.
 */
#include "net/curl_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <string_view>

#include "net/fetch.h"
#include "platform/paths.h"

namespace kelvane::net {

namespace {

constexpr const char* kTooLarge = "response body too large: more than 10485760 bytes";
constexpr const char* kHeaderTooLarge = "response header too large";
constexpr const char* kUrlTooLong = "URL too long";

// These deleters let the unique_ptrs free the curl handles on every return path, early errors
// included.
struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// What one exchange collects while it runs.
struct Exchange {
  std::string body;
  bool too_large = false;
  bool out_of_memory = false;
  // Reset to zero at each status line, so the header limit applies to each response on its own.
  size_t header_bytes = 0;  // of the response being read (redirects start again)
  bool header_too_large = false;
  // Lets an out-of-memory failure before any body byte be read as an oversized header.
  bool body_started = false;
};

// Counts each response's header bytes; past kMaxHeaderBytes the transfer
// stops.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t length = size * count;
  // A line starting with HTTP/ opens a new response, for example after a redirect, so counting
  // starts over from that line.
  if (length >= 5 && std::string_view(data, 5) == "HTTP/") exchange->header_bytes = 0;
  exchange->header_bytes += length;
  if (exchange->header_bytes > kMaxHeaderBytes) {
    exchange->header_too_large = true;
    // Returning fewer bytes than were given makes libcurl abort the transfer; the flag records the
    // reason for that abort.
    return 0;
  }
  return length;
}

// Keeps at most kMaxBodyBytes; a byte more stops the transfer.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  size_t length = size * count;
  exchange->body_started = true;
  // Written as a subtraction so it cannot overflow: body.size() never exceeds kMaxBodyBytes. With
  // 10 bytes of room left, an 11-byte chunk stops the transfer.
  if (length > kMaxBodyBytes - exchange->body.size()) {
    exchange->too_large = true;
    return 0;
  }
  // An exception must not unwind through libcurl's C code, so an allocation failure is turned into
  // a flag and an abort.
  try {
    exchange->body.append(data, length);
  } catch (...) {
    exchange->out_of_memory = true;
    return 0;
  }
  return length;
}

// libcurl's one-time global set-up, done before the first client exists.
CURLcode global_init() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  // call_once keeps concurrent first calls from initialising twice; later calls return the first
  // result.
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

template <typename Value>
bool set(CURL* curl, CURLoption option, Value value) {
  return curl_easy_setopt(curl, option, value) == CURLE_OK;
}

}  // namespace

std::expected<std::string, std::string> fetch_text_with_curl(const std::string& url) {
  try {
    if (CURLcode init = global_init(); init != CURLE_OK) {
      return std::unexpected(std::string(curl_easy_strerror(init)));
    }

    if (url.size() > kMaxUrlBytes) return std::unexpected(std::string(kUrlTooLong));
    // The address is parsed strictly: no scheme is guessed for it.
    std::unique_ptr<CURLU, UrlDeleter> address(curl_url());
    if (!address) return std::unexpected(std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
    // With flags 0, the parser's own message is returned, prefixed with "invalid URL".
    if (CURLUcode parsed = curl_url_set(address.get(), CURLUPART_URL, url.c_str(), 0);
        parsed != CURLUE_OK) {
      return std::unexpected("invalid URL: " + std::string(curl_url_strerror(parsed)));
    }

    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) return std::unexpected(std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
    CURL* c = curl.get();
    Exchange exchange;
    // libcurl writes its detailed message here on failure; zero-filled, so an empty first byte
    // means no message.
    char message[CURL_ERROR_SIZE] = {};
    // Redirects are also limited to http and https; an empty proxy string disables proxies taken
    // from the environment; no connection is reused; FAILONERROR makes a status of 400 or more end
    // the transfer; MAXFILESIZE refuses an announced body over the limit before it is read.
    bool configured =
        set(c, CURLOPT_ERRORBUFFER, message) && set(c, CURLOPT_CURLU, address.get()) &&
        set(c, CURLOPT_HTTPGET, 1L) && set(c, CURLOPT_PROTOCOLS_STR, "http,https") &&
        set(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") && set(c, CURLOPT_FOLLOWLOCATION, 1L) &&
        set(c, CURLOPT_MAXREDIRS, kMaxRedirects) &&
        set(c, CURLOPT_TIMEOUT_MS, static_cast<long>(kFetchTimeout.count())) &&
        set(c, CURLOPT_NOSIGNAL, 1L) && set(c, CURLOPT_PROXY, "") &&
        set(c, CURLOPT_SSL_VERIFYPEER, 1L) && set(c, CURLOPT_SSL_VERIFYHOST, 2L) &&
        set(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) &&
        set(c, CURLOPT_FRESH_CONNECT, 1L) && set(c, CURLOPT_FORBID_REUSE, 1L) &&
        set(c, CURLOPT_FAILONERROR, 1L) &&
        set(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBodyBytes)) &&
        set(c, CURLOPT_WRITEFUNCTION, &on_body) && set(c, CURLOPT_WRITEDATA, &exchange) &&
        set(c, CURLOPT_HEADERFUNCTION, &on_header) && set(c, CURLOPT_HEADERDATA, &exchange);
    if (!configured) {
      return std::unexpected(std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
    }

    // This call blocks until the transfer finishes, times out, or a callback aborts it.
    CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Checked first, with both codes accepted because FAILONERROR returns HTTP_RETURNED_ERROR. A
    // redirect ending in 404 gives "<final URL>: status code 404 (redirected from <url>)".
    if (status >= 400 && (rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR)) {
      char* final_url = nullptr;
      curl_easy_getinfo(c, CURLINFO_EFFECTIVE_URL, &final_url);
      long redirects = 0;
      curl_easy_getinfo(c, CURLINFO_REDIRECT_COUNT, &redirects);
      std::string text = std::string(final_url ? final_url : url.c_str()) + ": status code " +
                         std::to_string(status);
      if (redirects > 0) text += " (redirected from " + url + ")";
      return std::unexpected(text);
    }
    // Covers a limit reached mid-stream as well as one refused from the announced length.
    if (exchange.too_large || rc == CURLE_FILESIZE_EXCEEDED) {
      return std::unexpected(std::string(kTooLarge));
    }
    // A header line longer than the client takes fails inside the client
    // as "Out of memory" before it reaches on_header.
    if (exchange.header_too_large ||
        (rc == CURLE_OUT_OF_MEMORY && !exchange.out_of_memory && !exchange.body_started)) {
      return std::unexpected(std::string(kHeaderTooLarge));
    }
    // Reached only when on_body failed to grow the buffer.
    if (exchange.out_of_memory) {
      return std::unexpected(std::string(curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
    }
    if (rc != CURLE_OK) {
      // libcurl's detailed message is preferred over the generic text for the code.
      return std::unexpected(std::string(message[0] ? message : curl_easy_strerror(rc)));
    }
    // The body passes through utf8_lossy before it is returned.
    return utf8_lossy(exchange.body);
  } catch (const std::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

}  // namespace kelvane::net
