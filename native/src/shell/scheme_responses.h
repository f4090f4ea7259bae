// What the three URL schemes share: reading a request's parts and finishing
// it with a body, a stream or an error. The handlers of each scheme live in
// scheme_front.cpp, scheme_ipc.cpp and scheme_asset.cpp. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "shell/gobject_ptr.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {

// Owns response headers until a finish_* call hands them to the response.
using HeadersPtr = Owned<SoupMessageHeaders, soup_message_headers_unref>;

// The request's path (empty when it has none) and host.
std::string request_path(WebKitURISchemeRequest* request);
std::string request_host(WebKitURISchemeRequest* request);

// New response headers allowing the page's origin.
HeadersPtr response_headers();

// Finishes `request` with `stream` of `length` bytes and the headers `h`,
// which it completes with the type and length.
void finish_stream(WebKitURISchemeRequest* request, int status, GObjectPtr<GInputStream> stream,
                   std::int64_t length, const std::string& content_type, HeadersPtr h);

// Finishes `request` with `body` and the headers `h`, as finish_stream does.
void finish_bytes(WebKitURISchemeRequest* request, int status, std::string body,
                  const std::string& content_type, HeadersPtr h);

// Fails `request` with a G_IO_ERROR of `code` and `message`.
void finish_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const char* message);

// The handlers of kelvane://, ipc:// and asset://; `data` is the Shell.
void on_front_request(WebKitURISchemeRequest* request, gpointer data);
void on_ipc_request(WebKitURISchemeRequest* request, gpointer data);
void on_asset_request(WebKitURISchemeRequest* request, gpointer data);

}  // namespace kelvane::shell
