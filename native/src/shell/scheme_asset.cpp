// asset://localhost/<path>: local files for the page, whole or by byte range.
// With "?size=<n>" a picture is answered scaled for a card of that size
// (imaging/card_pictures.h): made on worker threads and from their cache,
// the request finished from the main loop once the picture is ready, so the
// loop never waits for a scale.
#include <gio/gunixinputstream.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "imaging/card_picture_size.h"
#include "imaging/card_pictures.h"
#include "imaging/picture_cache.h"
#include "shell/gobject_ptr.h"
#include "shell/page_access.h"
#include "shell/request_rules.h"
#include "shell/scheme_responses.h"

namespace kelvane::shell {
namespace {

constexpr std::size_t kMaxClosedRange = 32u << 20;  // bytes read for a bounded Range
constexpr gsize kFileBuffer = 1u << 20;             // read size for streamed files
constexpr std::uint64_t kCardPictureCacheBytes = std::uint64_t{256} << 20;

// WebKit pulls a scheme's stream in small asynchronous reads; a plain file
// stream would cost a worker-thread hop for each. A large buffer answers most
// of them from memory.
GObjectPtr<GInputStream> buffered(GInputStream* in) {
  return GObjectPtr<GInputStream>(g_buffered_input_stream_new_sized(in, kFileBuffer));
}

std::string content_range(std::uint64_t first, std::uint64_t last, std::uint64_t size) {
  return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
}

// Percent-decoding without any UTF-8 repair, for file-system paths.
std::string percent_decode_raw(std::string_view text) {
  GCharPtr decoded(g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr));
  return decoded ? decoded.get() : "";
}

void finish_asset_error(WebKitURISchemeRequest* request, int status, std::string message) {
  finish_bytes(request, status, std::move(message), "text/plain", response_headers());
}

std::string guess_content_type(const std::string& path) {
  gboolean uncertain = FALSE;
  GCharPtr type(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
  GCharPtr mime(type ? g_content_type_get_mime_type(type.get()) : nullptr);
  return mime ? mime.get() : "application/octet-stream";
}

// Answers `request` with the open file at `path`, whole or the byte range
// its Range header asks for.
void answer_file(WebKitURISchemeRequest* request, const std::string& path, LocalFile file) {
  std::uint64_t size = file.size();
  std::string type = guess_content_type(path);
  HeadersPtr h = response_headers();
  soup_message_headers_replace(h.get(), "Accept-Ranges", "bytes");
  soup_message_headers_replace(h.get(), "Access-Control-Expose-Headers",
                               "Accept-Ranges, Content-Range, Content-Length");

  ByteRange range;
  RangeResult kind = parse_byte_range(request_header(request, "Range"), size, range);
  if (kind == RangeResult::kUnsatisfiable) {
    soup_message_headers_replace(h.get(), "Content-Range",
                                 ("bytes */" + std::to_string(size)).c_str());
    finish_bytes(request, 416, "", "text/plain", std::move(h));
    return;
  }
  if (kind == RangeResult::kPartial &&
      ::lseek(file.fd(), static_cast<off_t>(range.first), SEEK_SET) < 0) {
    finish_asset_error(request, 500, std::strerror(errno));
    return;
  }
  GObjectPtr<GInputStream> in(g_unix_input_stream_new(file.release(), TRUE));
  if (kind == RangeResult::kWhole) {
    finish_stream(request, 200, buffered(in.get()), static_cast<std::int64_t>(size), type,
                  std::move(h));
    return;
  }
  bool to_end = range.last + 1 == size;
  if (to_end) {
    // The rest of the file: stream it straight from the seek position.
    soup_message_headers_replace(h.get(), "Content-Range",
                                 content_range(range.first, range.last, size).c_str());
    finish_stream(request, 206, buffered(in.get()),
                  static_cast<std::int64_t>(range.last - range.first + 1), type, std::move(h));
    return;
  }
  // A bounded range: read it (at most kMaxClosedRange bytes; the answer's
  // Content-Range says how much it holds).
  std::uint64_t want = std::min<std::uint64_t>(range.last - range.first + 1, kMaxClosedRange);
  std::string body(want, '\0');
  gsize got = 0;
  GError* failure = nullptr;
  const bool read = g_input_stream_read_all(in.get(), body.data(), want, &got, nullptr, &failure);
  GErrorPtr error(failure);
  in.reset();
  if (!read) {
    finish_asset_error(request, 500, error->message);
    return;
  }
  body.resize(got);
  std::uint64_t last = got == 0 ? range.first : range.first + got - 1;
  soup_message_headers_replace(h.get(), "Content-Range",
                               content_range(range.first, last, size).c_str());
  finish_bytes(request, 206, std::move(body), type, std::move(h));
}

// The card-picture workers, started on the first address that asks for a
// size (so neither they nor the imaging module cost anything at start-up).
CardPictures& card_pictures() {
  static CardPictures pictures(
      [] {
        std::optional<std::string> dir = card_picture_cache_dir();
        return dir ? std::make_unique<PictureCache>(*dir, kCardPictureCacheBytes) : nullptr;
      }(),
      module_card_picture_scaler(), CardPictures::default_workers());
  return pictures;
}

// A card picture's answer, carried from a worker back to the main loop.
struct CardPictureReply {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::string path;
  std::uint64_t size = 0;
  CardPictureAnswer answer;
};

gboolean finish_card_picture(gpointer data) {
  auto& reply = *static_cast<CardPictureReply*>(data);
  try {
    if (reply.answer.picture) {
      finish_bytes(reply.request.get(), 200, *reply.answer.picture, "image/webp",
                   response_headers());
    } else {
      // No smaller picture: the stored file, as an address without a size
      // would have answered it.
      answer_file(reply.request.get(), reply.path,
                  LocalFile(reply.answer.source.release(), reply.size));
    }
  } catch (const std::exception& e) {
    finish_asset_error(reply.request.get(), 500, e.what());
  }
  return G_SOURCE_REMOVE;
}

// The box a whole-file GET asks for with "?size=<n>"; none for any other
// request, which is answered as before.
std::optional<int> card_box(WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) != "GET") return std::nullopt;
  if (!request_header(request, "Range").empty()) return std::nullopt;
  GUriPtr uri(
      g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr));
  const char* query = uri ? g_uri_get_query(uri.get()) : nullptr;
  return query ? card_box_from_query(query) : std::nullopt;
}

void handle_asset(Shell& shell, WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) == "OPTIONS") {
    HeadersPtr h = response_headers();
    soup_message_headers_replace(h.get(), "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    soup_message_headers_replace(h.get(), "Access-Control-Allow-Headers", "Range");
    finish_bytes(request, 204, "", "text/plain", std::move(h));
    return;
  }
  // The path alone names the file: a "?" in a file name arrives encoded.
  std::string raw = request_path(request);
  std::string path = percent_decode_raw(std::string_view(raw).substr(raw.starts_with('/') ? 1 : 0));
  // The scope and the opening are the same with or without a size.
  auto file = open_local_file(shell.context.asset_scope, path);
  if (!file) {
    finish_asset_error(request, file.error().status, std::move(file.error().text));
    return;
  }
  std::optional<int> box = card_box(request);
  struct stat st {};
  if (!box || ::fstat(file->fd(), &st) != 0) {
    answer_file(request, path, std::move(*file));
    return;
  }
  PictureKey key{path, file->size(),
                 static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                 *box};
  auto reply = std::make_shared<CardPictureReply>();
  reply->request = new_ref(request);
  reply->path = path;
  reply->size = file->size();
  card_pictures().request(Fd(file->release()), std::move(key), [reply](CardPictureAnswer answer) {
    auto* carried = new CardPictureReply{std::move(reply->request), std::move(reply->path),
                                         reply->size, std::move(answer)};
    // Always through the main loop, never run here on the worker.
    g_idle_add_full(G_PRIORITY_DEFAULT, finish_card_picture, carried,
                    [](gpointer p) { delete static_cast<CardPictureReply*>(p); });
  });
}

}  // namespace

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  try {
    handle_asset(*static_cast<Shell*>(data), request);
  } catch (const std::exception& e) {
    finish_asset_error(request, 500, e.what());
  }
}

}  // namespace kelvane::shell
