// ipc://localhost/<command>: the page's command and plugin requests, checked
// against the page's origin, web view and invoke key before they run.
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "shell/acl.h"
#include "shell/asset_server.h"
#include "shell/gobject_ptr.h"
#include "shell/gzip.h"
#include "shell/request_rules.h"
#include "shell/scheme_responses.h"

namespace kelvane::shell {
namespace {

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GObjectPtr<GInputStream> stream(webkit_uri_scheme_request_get_http_body(request));
  if (!stream) return body;
  char buf[64 * 1024];
  for (;;) {
    gssize n = g_input_stream_read(stream.get(), buf, sizeof buf, nullptr, nullptr);
    if (n <= 0) break;
    body.append(buf, static_cast<std::size_t>(n));
  }
  return body;
}

void finish_preflight(WebKitURISchemeRequest* request) {
  HeadersPtr h = response_headers();
  soup_message_headers_replace(h.get(), "Access-Control-Allow-Methods", "POST, GET, OPTIONS");
  soup_message_headers_replace(h.get(), "Access-Control-Allow-Headers",
                               ("Content-Type, " + std::string(kInvokeKeyHeader)).c_str());
  soup_message_headers_replace(h.get(), "Access-Control-Max-Age", "86400");
  finish_bytes(request, 204, "", "text/plain", std::move(h));
}

// A command's answer. A large one goes gzipped (see gzip.h), marked by the
// Kelvane-Encoding header that the bridge reads.
void finish_answer(WebKitURISchemeRequest* request, int status, std::string json) {
  HeadersPtr h = response_headers();
  if (json.size() >= kGzipAnswersFrom) {
    if (auto packed = gzip_fast(json)) {
      soup_message_headers_replace(h.get(), "Kelvane-Encoding", "gzip");
      soup_message_headers_replace(h.get(), "Access-Control-Expose-Headers", "Kelvane-Encoding");
      finish_bytes(request, status, std::move(*packed), "application/json", std::move(h));
      return;
    }
  }
  finish_bytes(request, status, std::move(json), "application/json", std::move(h));
}

// A command answered on a thread of its own, on its way back to the main loop.
struct OwnThreadReply {
  GObjectPtr<WebKitURISchemeRequest> request;
  std::optional<CommandAnswer> answer;
};

gboolean finish_own_thread(gpointer data) {
  auto* reply = static_cast<OwnThreadReply*>(data);
  try {
    if (reply->answer)
      finish_answer(reply->request.get(), reply->answer->ok ? 200 : 400,
                    std::move(reply->answer->json));
    else
      finish_json(reply->request.get(), 500, nlohmann::json("internal error").dump());
  } catch (const std::exception& e) {
    finish_json(reply->request.get(), 500, nlohmann::json(std::string(e.what())).dump());
  }
  return G_SOURCE_REMOVE;
}

// Runs the command on a thread of its own and finishes the request from the
// main loop once it has answered. The request and the arguments go with the
// thread; the state is handed on unread (see runs_on_own_thread).
void run_on_own_thread(Shell& shell, const std::string& command, nlohmann::json args,
                       WebKitURISchemeRequest* request) {
  auto reply = std::make_unique<OwnThreadReply>();
  reply->request = new_ref(request);
  std::thread([handler = shell.handler, state = shell.state.get(), command, args = std::move(args),
               reply = std::move(reply)]() mutable {
    try {
      CommandArgs command_args;
      command_args.value = &args;
      reply->answer = handler(*state, command, command_args);
    } catch (...) {
      reply->answer.reset();  // answered as an internal error
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, finish_own_thread, reply.release(),
                    [](gpointer p) { delete static_cast<OwnThreadReply*>(p); });
  }).detach();
}

void handle_ipc(Shell& shell, WebKitURISchemeRequest* request) {
  std::string path = request_path(request);
  std::string command =
      percent_decode(std::string_view(path).substr(path.starts_with('/') ? 1 : 0));
  std::string origin = request_header(request, "Origin");
  const char* method_text = webkit_uri_scheme_request_get_http_method(request);
  std::string method = method_text ? method_text : "";

  // Only the window's own page may call: exact origin, own web view, own host.
  bool own_page = origin == kPageOrigin &&
                  webkit_uri_scheme_request_get_web_view(request) == shell.view &&
                  request_host(request) == kPageHost;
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
  CommandArgs command_args;
  command_args.value = bytes_payload ? nullptr : &args;
  command_args.bytes_payload = bytes_payload;
  if (is_plugin_operation(command)) {
    if (!operation_allowed(command, Caller{true, shell.context.window.label})) {
      finish_json(request, 400, nlohmann::json(not_allowed_by_acl(command)).dump());
      return;
    }
    run_plugin_operation(shell, command, command_args, request);
    return;
  }
  if (!bytes_payload && runs_on_own_thread(command)) {
    run_on_own_thread(shell, command, std::move(args), request);
    return;
  }
  auto answer = shell.handler(*shell.state, command, command_args);
  if (!answer) {
    finish_json(request, 400, nlohmann::json(command_not_found(command)).dump());
    return;
  }
  finish_answer(request, answer->ok ? 200 : 400, std::move(answer->json));
}

}  // namespace

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  try {
    handle_ipc(*static_cast<Shell*>(data), request);
  } catch (const std::exception& e) {
    finish_json(request, 500, nlohmann::json(std::string(e.what())).dump());
  } catch (...) {
    finish_json(request, 500, nlohmann::json("internal error").dump());
  }
}

}  // namespace kelvane::shell
