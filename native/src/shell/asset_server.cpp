// Front-end asset lookup, decompression and content types.
#include "shell/asset_server.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

#include "platform/paths.h"

namespace kelvane::shell {

// Binary search that relies on byte-order sorting: lower_bound finds the first entry not below
// `path`, and only an exact match counts, so "/index" does not find "/index.html".
std::optional<AssetEntry> AssetTable::find(std::string_view path) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return std::nullopt;
  return *it;
}

// Decodes as one stream, growing the output as needed: a 10-byte input starts with 64 bytes, then
// 128, 256 and so on, until the decoder stops asking for room.
std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> packed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::string out(std::max<size_t>(packed.size(), 64), '\0');
  size_t avail_in = packed.size();
  const uint8_t* next_in = packed.data();
  size_t produced = 0;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    // Only a full buffer is grown. Resizing may move the data, so next_out is recomputed from
    // `produced` on each pass.
    if (produced == out.size()) out.resize(out.size() * 2);
    size_t avail_out = out.size() - produced;
    uint8_t* next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
    result =
        BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    produced = out.size() - avail_out;
  }
  BrotliDecoderDestroyInstance(state);
  // A truncated stream (NEEDS_MORE_INPUT) or ERROR ends the loop without SUCCESS. Input left over
  // after a complete stream is refused as well.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  out.resize(produced);
  return out;
}

namespace {

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> sniff(std::string_view b) {
  auto starts = [&](std::string_view sig) { return b.starts_with(sig); };
  using namespace std::string_view_literals;
  if (starts("\x89PNG\r\n\x1a\n"sv)) return "image/png";
  if (starts("\xff\xd8\xff"sv)) return "image/jpeg";
  if (starts("GIF87a"sv) || starts("GIF89a"sv)) return "image/gif";
  // The tag sits at bytes 8 to 11, so fewer than 12 bytes can't be WebP.
  if (b.size() >= 12 && starts("RIFF"sv) && b.substr(8, 4) == "WEBP") return "image/webp";
  if (starts("\x00\x00\x01\x00"sv)) return "image/vnd.microsoft.icon";
  if (starts("wOFF"sv)) return "font/woff";
  if (starts("wOF2"sv)) return "font/woff2";
  if (starts("%PDF-"sv)) return "application/pdf";
  if (starts("\x00"
             "asm"sv))
    return "application/wasm";
  return std::nullopt;
}

// Case-sensitive suffix match where the first entry in table order wins; "APP.JS" finds nothing.
std::optional<std::string> by_extension(std::string_view name) {
  struct Ext {
    std::string_view ext, type;
  };
  static constexpr std::array<Ext, 9> kTypes{{{".html", "text/html"},
                                              {".js", "text/javascript"},
                                              {".mjs", "text/javascript"},
                                              {".css", "text/css"},
                                              {".json", "application/json"},
                                              {".svg", "image/svg+xml"},
                                              {".wasm", "application/wasm"},
                                              {".txt", "text/plain"},
                                              {".ico", "image/vnd.microsoft.icon"}}};
  for (const auto& t : kTypes)
    if (ends_with(name, t.ext)) return std::string(t.type);
  return std::nullopt;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // `i + 2 < size` checks that both digits exist: in "a%2" the "%" is copied as is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]);
      int lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // Bytes are collected before the UTF-8 check, so "%C3%A9" becomes the two bytes of é and
        // survives, while a lone "%FF" is replaced.
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return utf8_lossy(bytes);
}

std::string asset_content_type(std::string_view name, std::string_view body) {
  // An .svg name is settled before sniffing, so its body cannot change its type. A name with no
  // known extension and no signature, such as "/LICENSE", falls through to text/html.
  if (ends_with(name, ".svg")) return "image/svg+xml";
  if (auto t = sniff(body)) return *t;
  if (auto t = by_extension(name)) return *t;
  return "text/html";
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view raw_path) {
  std::string_view trimmed = raw_path;
  // Only one trailing slash is dropped, and this happens before decoding, so an encoded "%2F" at
  // the end stays in the name.
  if (trimmed.ends_with('/')) trimmed.remove_suffix(1);
  std::string name = percent_decode(trimmed);
  // The path "/" trims to empty and asks for "index.html". Only one leading slash is removed from
  // a decoded name.
  if (name.empty()) {
    name = "index.html";
  } else if (name.front() == '/') {
    name.erase(0, 1);
  }
  // For "/docs/" the name is "docs", so the tries are "/docs", "/docs.html", "/docs/index.html"
  // and then "/index.html". Any unknown path is answered with the start page.
  const std::array<std::string, 4> candidates{"/" + name, "/" + name + ".html",
                                              "/" + name + "/index.html", "/index.html"};
  for (const auto& candidate : candidates) {
    auto entry = table.find(candidate);
    if (!entry) continue;
    auto body = brotli_decompress(entry->bytes);
    if (!body) continue;
    // The type follows the candidate that answered, so "/docs" served from "/docs/index.html" is
    // text/html.
    std::string type = asset_content_type(candidate, *body);
    return ServedAsset{candidate, std::move(type), std::move(*body)};
  }
  return std::nullopt;
}

}  // namespace kelvane::shell
