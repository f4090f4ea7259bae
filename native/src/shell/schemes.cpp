// The three URL schemes of the web view: kelvane:// (the embedded front end),
// ipc:// (command requests of the page) and asset:// (local files).
#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/acl.h"
#include "shell/asset_server.h"
#include "shell/gzip.h"
#include "shell/page_access.h"
#include "shell/request_rules.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

constexpr std::size_t kMaxClosedRange = 32u << 20;  // bytes read for a bounded Range
constexpr gsize kFileBuffer = 1u << 20;              // read size for streamed files

// WebKit pulls a scheme's stream in small asynchronous reads; a plain file
// stream would cost a worker-thread hop for each. A large buffer answers most
// of them from memory.
GInputStream* buffered(GInputStream* in) {
  return g_buffered_input_stream_new_sized(in, kFileBuffer);
}

std::string content_range(std::uint64_t first, std::uint64_t last, std::uint64_t size) {
  return "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
}

std::string request_path(WebKitURISchemeRequest* request) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  return path ? path : "";
}

std::string request_host(WebKitURISchemeRequest* request) {
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return "";
  const char* host = g_uri_get_host(uri);
  std::string result = host ? host : "";
  g_uri_unref(uri);
  return result;
}

SoupMessageHeaders* response_headers() {
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(h, "Access-Control-Allow-Origin", std::string(kPageOrigin).c_str());
  return h;
}

void finish_stream(WebKitURISchemeRequest* request, int status, GInputStream* stream,
                   std::int64_t length, const std::string& content_type, SoupMessageHeaders* h) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  soup_message_headers_replace(h, "Content-Type", content_type.c_str());
  soup_message_headers_set_content_length(h, length);
  webkit_uri_scheme_response_set_http_headers(response, h);  // takes h
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void finish_bytes(WebKitURISchemeRequest* request, int status, std::string body,
                  const std::string& content_type, SoupMessageHeaders* h) {
  auto* heap = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(heap->data(), heap->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             heap);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  finish_stream(request, status, stream, static_cast<std::int64_t>(g_bytes_get_size(bytes)),
                content_type, h);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// Percent-decoding without any UTF-8 repair, for file-system paths.
std::string percent_decode_raw(std::string_view text) {
  char* decoded = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  if (!decoded) return {};
  std::string result(decoded);
  g_free(decoded);
  return result;
}

// ---- kelvane:// ----

void on_front_request(WebKitURISchemeRequest* request, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  try {
    if (request_host(request) != "localhost") {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "unknown host");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    auto asset = serve_asset(shell.context.assets, request_path(request));
    if (!asset) {
      GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found");
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // Only the content's type and length: no policy, no extra headers.
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    finish_bytes(request, 200, std::move(asset->body), asset->content_type, h);
  } catch (const std::exception& e) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, e.what());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
}

// ---- ipc:// ----

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buf[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream, buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buf, static_cast<std::size_t>(n));
  }
  g_object_unref(stream);
  return body;
}

void finish_preflight(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* h = response_headers();
  soup_message_headers_replace(h, "Access-Control-Allow-Methods", "POST, GET, OPTIONS");
  soup_message_headers_replace(h, "Access-Control-Allow-Headers",
                               ("Content-Type, " + std::string(kInvokeKeyHeader)).c_str());
  soup_message_headers_replace(h, "Access-Control-Max-Age", "86400");
  finish_bytes(request, 204, "", "text/plain", h);
}

// A command's answer. A large one goes gzipped (see gzip.h), marked by the
// Kelvane-Encoding header that the bridge reads.
void finish_answer(WebKitURISchemeRequest* request, int status, std::string json) {
  SoupMessageHeaders* h = response_headers();
  if (json.size() >= kGzipAnswersFrom) {
    if (auto packed = gzip_fast(json)) {
      soup_message_headers_replace(h, "Kelvane-Encoding", "gzip");
      soup_message_headers_replace(h, "Access-Control-Expose-Headers", "Kelvane-Encoding");
      finish_bytes(request, status, std::move(*packed), "application/json", h);
      return;
    }
  }
  finish_bytes(request, status, std::move(json), "application/json", h);
}

void handle_ipc(Shell& shell, WebKitURISchemeRequest* request) {
  std::string path = request_path(request);
  std::string command = percent_decode(std::string_view(path).substr(path.starts_with('/') ? 1 : 0));
  std::string origin = request_header(request, "Origin");
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  std::string method = method_text ? method_text : "";

  // Only the window's own page may call: exact origin, own web view, own host.
  bool own_page = origin == kPageOrigin && webkit_uri_scheme_request_get_web_view(request) ==
                                               shell.view &&
                  request_host(request) == "localhost";
  if (!own_page) {
    finish_json(request, 403, nlohmann::json(not_allowed_by_acl(command)).dump());
    return;
  }
  if (method == "OPTIONS") {
    finish_preflight(request);
    return;
  }
  if (request_header(request, kInvokeKeyHeader.data()) != shell.invoke_key) {
    std::fprintf(stderr, "Kelvane: dropped a request for %s that carried a wrong invoke key\n",
                 command.c_str());
    finish_json(request, 403, "null");
    return;
  }
  if (method != "POST") {
    finish_json(request, 405, nlohmann::json("IPC requests must be POST").dump());
    return;
  }

  std::string body = read_body(request);
  std::string content_type = request_header(request, "Content-Type");
  nlohmann::json args = nlohmann::json::object();
  bool bytes_payload = content_type.starts_with("application/octet-stream");
  if (!bytes_payload && !body.empty()) {
    args = nlohmann::json::parse(body, nullptr, false);
    if (args.is_discarded()) {
      finish_json(request, 400, nlohmann::json("the request body is not JSON").dump());
      return;
    }
  }

#ifdef KELVANE_AUTOMATION_ENABLED
  // Test builds driven by WebDriver: "test|drop" with {"paths": [...]} drops files on the window.
  if (shell.automation && command == "test|drop") {
    std::vector<std::string> paths;
    if (args.is_object() && args.contains("paths") && args["paths"].is_array())
      for (const auto& p : args["paths"])
        if (p.is_string()) paths.push_back(p.get<std::string>());
    inject_drop(shell, std::move(paths));
    finish_json(request, 200, "null");
    return;
  }
  // "test|script_dialog": what the shell's last page dialog showed, and its answer.
  if (shell.automation && command == "test|script_dialog") {
    finish_json(request, 200, shell.last_script_dialog.dump());
    return;
  }
#endif
  if (is_plugin_operation(command)) {
    if (!operation_allowed(command, Caller{true, shell.context.window.label})) {
      finish_json(request, 400, nlohmann::json(not_allowed_by_acl(command)).dump());
      return;
    }
    run_plugin_operation(shell, command, args, request);
    return;
  }
  CommandArgs command_args;
  command_args.value = bytes_payload ? nullptr : &args;
  command_args.bytes_payload = bytes_payload;
  auto answer = shell.handler(*shell.state, command, command_args);
  if (!answer) {
    finish_json(request, 400, nlohmann::json(command_not_found(command)).dump());
    return;
  }
  finish_answer(request, answer->ok ? 200 : 400, std::move(answer->json));
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  try {
    handle_ipc(*static_cast<Shell*>(data), request);
  } catch (const std::exception& e) {
    finish_json(request, 500, nlohmann::json(std::string(e.what())).dump());
  } catch (...) {
    finish_json(request, 500, nlohmann::json("internal error").dump());
  }
}

// ---- asset:// ----

void finish_asset_error(WebKitURISchemeRequest* request, int status, std::string message) {
  finish_bytes(request, status, std::move(message), "text/plain", response_headers());
}

std::string guess_content_type(const std::string& path) {
  gboolean uncertain = FALSE;
  char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
  char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  std::string result = mime ? mime : "application/octet-stream";
  g_free(mime);
  g_free(type);
  return result;
}

void handle_asset(Shell& shell, WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::string_view(method) == "OPTIONS") {
    SoupMessageHeaders* h = response_headers();
    soup_message_headers_replace(h, "Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    soup_message_headers_replace(h, "Access-Control-Allow-Headers", "Range");
    finish_bytes(request, 204, "", "text/plain", h);
    return;
  }
  std::string raw = request_path(request);
  std::string path = percent_decode_raw(std::string_view(raw).substr(raw.starts_with('/') ? 1 : 0));
  auto file = open_local_file(shell.context.asset_scope, path);
  if (!file) {
    finish_asset_error(request, file.error().status, std::move(file.error().text));
    return;
  }
  std::uint64_t size = file->size();
  std::string type = guess_content_type(path);
  SoupMessageHeaders* h = response_headers();
  soup_message_headers_replace(h, "Accept-Ranges", "bytes");
  soup_message_headers_replace(h, "Access-Control-Expose-Headers",
                               "Accept-Ranges, Content-Range, Content-Length");

  ByteRange range;
  RangeResult kind = parse_byte_range(request_header(request, "Range"), size, range);
  if (kind == RangeResult::kUnsatisfiable) {
    soup_message_headers_replace(h, "Content-Range", ("bytes */" + std::to_string(size)).c_str());
    finish_bytes(request, 416, "", "text/plain", h);
    return;
  }
  if (kind == RangeResult::kPartial &&
      ::lseek(file->fd(), static_cast<off_t>(range.first), SEEK_SET) < 0) {
    soup_message_headers_unref(h);
    finish_asset_error(request, 500, std::strerror(errno));
    return;
  }
  GInputStream* in = g_unix_input_stream_new(file->release(), TRUE);
  if (kind == RangeResult::kWhole) {
    GInputStream* stream = buffered(in);
    finish_stream(request, 200, stream, static_cast<std::int64_t>(size), type, h);
    g_object_unref(stream);
    g_object_unref(in);
    return;
  }
  bool to_end = range.last + 1 == size;
  if (to_end) {
    // The rest of the file: stream it straight from the seek position.
    soup_message_headers_replace(
        h, "Content-Range", content_range(range.first, range.last, size).c_str());
    GInputStream* stream = buffered(in);
    finish_stream(request, 206, stream, static_cast<std::int64_t>(range.last - range.first + 1),
                  type, h);
    g_object_unref(stream);
    g_object_unref(in);
    return;
  }
  // A bounded range: read it (at most kMaxClosedRange bytes; the answer's
  // Content-Range says how much it holds).
  std::uint64_t want = std::min<std::uint64_t>(range.last - range.first + 1, kMaxClosedRange);
  std::string body(want, '\0');
  gsize got = 0;
  GError* error = nullptr;
  if (!g_input_stream_read_all(in, body.data(), want, &got, nullptr, &error)) {
    soup_message_headers_unref(h);
    finish_asset_error(request, 500, error->message);
    g_error_free(error);
    g_object_unref(in);
    return;
  }
  g_object_unref(in);
  body.resize(got);
  std::uint64_t last = got == 0 ? range.first : range.first + got - 1;
  soup_message_headers_replace(h, "Content-Range",
                               content_range(range.first, last, size).c_str());
  finish_bytes(request, 206, std::move(body), type, h);
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  try {
    handle_asset(*static_cast<Shell*>(data), request);
  } catch (const std::exception& e) {
    finish_asset_error(request, 500, e.what());
  }
}

}  // namespace

std::string request_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return "";
  const char* value = soup_message_headers_get_one(headers, name);
  return value ? value : "";
}

void finish_json(WebKitURISchemeRequest* request, int status, std::string_view json) {
  finish_bytes(request, status, std::string(json), "application/json", response_headers());
}

void register_schemes(Shell& shell) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.web_context);
  for (const char* scheme : {"kelvane", "ipc", "asset"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
  webkit_web_context_register_uri_scheme(shell.web_context, "kelvane", on_front_request, &shell,
                                         nullptr);
  webkit_web_context_register_uri_scheme(shell.web_context, "ipc", on_ipc_request, &shell, nullptr);
  webkit_web_context_register_uri_scheme(shell.web_context, "asset", on_asset_request, &shell,
                                         nullptr);
}

}  // namespace kelvane::shell
