// Serving the embedded front end: maps a request path of the front-end scheme
// to one entry of the asset table, decompresses it and names its content type.
// Pure logic (no GTK); called on the main thread for every page request.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/asset_table.h"

namespace kelvane::shell {

struct ServedAsset {
  std::string name;          // the table key that answered, e.g. "/index.html"
  std::string content_type;  // e.g. "text/javascript"
  std::string body;          // the decompressed bytes
};

// Resolves `raw_path` (the URL's path, still percent-encoded): one trailing
// "/" dropped, percent-decoded (invalid UTF-8 replaced), empty meaning
// "index.html"; then tries "/<name>", "/<name>.html", "/<name>/index.html" and
// "/index.html" in that order, skipping an entry that fails to decompress.
// Returns nothing only when no candidate (not even "/index.html") decodes.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view raw_path);

// Decompresses a Brotli stream into a buffer that starts at the compressed
// size and grows. Nothing when the stream is corrupt or truncated.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> packed);

// The content type for `name` with content `body`: ".svg" names are
// "image/svg+xml"; otherwise the leading bytes decide (PNG, JPEG, GIF, WebP,
// icon, WOFF/WOFF2, PDF), then the extension (html, js/mjs, css, json, svg,
// wasm, txt), and anything else is "text/html".
std::string asset_content_type(std::string_view name, std::string_view body);

// Percent-decodes `text`; "%" not followed by two hex digits stays as is.
// The bytes are read as UTF-8 with invalid sequences replaced by U+FFFD.
std::string percent_decode(std::string_view text);

}  // namespace kelvane::shell
