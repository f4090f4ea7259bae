// kelvane://localhost: the embedded front end, answered from the asset table.
#include <exception>

#include "shell/asset_server.h"
#include "shell/scheme_responses.h"

namespace kelvane::shell {

void on_front_request(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  try {
    if (request_host(request) != kPageHost) {
      finish_error(request, G_IO_ERROR_NOT_FOUND, "unknown host");
      return;
    }
    auto asset = serve_asset(shell.context.assets, request_path(request));
    if (!asset) {
      finish_error(request, G_IO_ERROR_NOT_FOUND, "asset not found");
      return;
    }
    // Only the content's type and length: no policy, no extra headers.
    finish_bytes(request, 200, std::move(asset->body), asset->content_type,
                 HeadersPtr(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE)));
  } catch (const std::exception& e) {
    finish_error(request, G_IO_ERROR_FAILED, e.what());
  }
}

}  // namespace kelvane::shell
