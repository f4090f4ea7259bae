// What the three URL schemes share, and their registration on the web
// context. Each scheme's handler has a file of its own: scheme_front.cpp
// (kelvane://, the embedded front end), scheme_ipc.cpp (ipc://, command
// requests of the page) and scheme_asset.cpp (asset://, local files).
#include "shell/gobject_ptr.h"
#include "shell/request_rules.h"
#include "shell/scheme_responses.h"

namespace kelvane::shell {

// A request without a path gives an empty string rather than null, so the handlers can call
// starts_with and substr on the result directly.
std::string request_path(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  return path ? path : "";
}

// Parses the whole address with G_URI_FLAGS_ENCODED, so percent escapes stay as sent. An address
// that fails to parse, or has no host, gives an empty string, and the handlers compare that
// against kPageHost.
std::string request_host(WebKitURISchemeRequest* request) {
  GUriPtr uri(
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr));
  const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
  return host ? host : "";
}

// Each response made from these headers names the page's origin as the one allowed to read it;
// callers add their own headers on top with soup_message_headers_replace.
HeadersPtr response_headers() {
  HeadersPtr h(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  soup_message_headers_replace(h.get(), "Access-Control-Allow-Origin",
                               std::string(kPageOrigin).c_str());
  return h;
}

// The content type goes both on the response and into the headers, and Content-Length comes from
// `length`. The headers are released to the response, which takes them.
void finish_stream(WebKitURISchemeRequest* request, int status, GObjectPtr<GInputStream> stream,
                   std::int64_t length, const std::string& content_type, HeadersPtr h) {
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
  soup_message_headers_replace(h.get(), "Content-Type", content_type.c_str());
  soup_message_headers_set_content_length(h.get(), length);
  webkit_uri_scheme_response_set_http_headers(response.get(), h.release());  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_bytes(WebKitURISchemeRequest* request, int status, std::string body,
                  const std::string& content_type, HeadersPtr h) {
  // The length is taken before the move below empties `body`.
  auto length = static_cast<std::int64_t>(body.size());
  // The string moves to the heap and is handed to GBytes with a free function, so its bytes stay
  // alive as long as the memory stream reads them; the GBytes deletes the string when its last
  // reference goes.
  auto* heap = new std::string(std::move(body));
  GBytesPtr bytes(g_bytes_new_with_free_func(
      heap->data(), heap->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, heap));
  finish_stream(request, status,
                GObjectPtr<GInputStream>(g_memory_input_stream_new_from_bytes(bytes.get())), length,
                content_type, std::move(h));
}

void finish_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, code, message));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Missing request headers and a missing header both give an empty string, so callers read an empty
// value as not sent: an empty Range means the whole file.
std::string request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return "";
  const char* value = soup_message_headers_get_one(headers, name);
  return value ? value : "";
}

// `json` must already be serialized JSON text.
void finish_json(WebKitURISchemeRequest* request, int status, std::string_view json) {
  finish_bytes(request, status, std::string(json), "application/json", response_headers());
}

// All three schemes are marked secure and CORS-enabled before their handlers are registered. Each
// handler gets the Shell's address, so the Shell must outlive the web context's use of them.
void register_schemes(Shell& shell) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.web_context);
  const std::string page(kPageScheme);
  for (const char* scheme : {page.c_str(), "ipc", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(shell.web_context, page.c_str(), on_front_request, &shell,
                                         nullptr);
  webkit_web_context_register_uri_scheme(shell.web_context, "ipc", on_ipc_request, &shell, nullptr);
  webkit_web_context_register_uri_scheme(shell.web_context, "asset", on_asset_request, &shell,
                                         nullptr);
}

}  // namespace kelvane::shell
