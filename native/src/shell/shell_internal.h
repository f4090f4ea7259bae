// The shell's own state and the functions its GTK sources share. Included only
// by the shell's GTK sources; main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/page_origin.h"
#include "shell/page_recovery.h"
#include "shell/shell.h"

namespace kelvane::shell {

inline constexpr std::string_view kInvokeKeyHeader = "Kelvane-Invoke-Key";

// File drags over the web view, as the drop handlers track them.
struct DropState {
  bool inside = false;             // an enter event has been sent
  bool dropping = false;           // the data asked for belongs to a drop
  bool data_requested = false;     // the paths of this drag were asked for
  guint leave_source = 0;          // pending deferred leave event
  std::vector<std::string> paths;  // the dragged files' absolute paths
  int x = 0, y = 0;
};

// The window's close while the page finishes its saves (window_close.cpp).
struct CloseState {
  bool asked = false;              // the window is going: its page is not replaced
  guint timeout = 0;               // the bound on the wait for its answer
  GCancellable* cancel = nullptr;  // the question to the page
  guint signal_sources[3] = {};    // SIGTERM, SIGINT, SIGHUP
};

struct Shell {
  AppContext context;
  std::unique_ptr<AppState> state;
  CommandHandler handler;
  bool automation = false;

  std::string invoke_key;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* web_context = nullptr;

  std::map<std::string, std::set<std::int64_t>> listeners;  // event -> listener ids
  DropState drop;
  CloseState closing;
  GtkApplication* app = nullptr;  // answers a second launch on the same vault
  PageDeaths page_deaths;         // the page's unexpected deaths, for giving up
#ifdef KELVANE_AUTOMATION_ENABLED
  nlohmann::json last_script_dialog;  // what the last page dialog showed, and its answer
#endif
};

// Registers the front-end, ipc and asset schemes on the shell's web context.
void register_schemes(Shell& shell);

// Answers `request` with `status`, a JSON body and the page origin allowed.
void finish_json(WebKitURISchemeRequest* request, int status, std::string_view json);

// Runs the plugin operation `operation` (already granted) with `args` and
// answers `request`, possibly later (the open panel answers when closed).
// Arguments that don't read are rejected with the binder's text (as the
// commands' are); a granted operation without a handler with "Command {} not
// available".
void run_plugin_operation(Shell& shell, std::string_view operation, const CommandArgs& args,
                          WebKitURISchemeRequest* request);

// The names of the implemented plugin operations, in table order.
std::span<const std::string_view> plugin_operation_names();

// Sends `event` with `payload` to every page listener of it.
void emit_event(Shell& shell, std::string_view event, const nlohmann::json& payload);

// Registers the application under `instance_id` on the session bus; an
// activation then presents the window. No session bus: nothing registered.
void register_instance(Shell& shell, const std::string& instance_id);

// Gives the registration up (the window has closed).
void unregister_instance(Shell& shell);

// Has every close of the window (the window manager's, the quit signals)
// go through request_close. Call once the window exists.
void install_close_handling(Shell& shell);

// Closes the window once the page has finished its pending saves, or after
// kCloseWaitMs at the latest; a second request while waiting changes nothing.
void request_close(Shell& shell);

// Drops what install_close_handling and request_close left (the window is gone).
void end_close_handling(Shell& shell);

// Answers the page's alerts and confirmations with the shell's own dialogs.
void install_script_dialogs(Shell& shell);

// Claims file drags on the web view and turns them into window events.
void install_drop_handlers(Shell& shell);

// Replaces the page when its web process dies while the window is open:
// one line on stderr, then the page loaded again at the address it showed
// (`start` when it showed none of ours), or, at the third death within
// 30 s, no reload and an error dialog whose OK closes the window.
void install_page_recovery(Shell& shell, std::string start);

#ifdef KELVANE_AUTOMATION_ENABLED
// Test builds only: delivers `paths` as files dragged onto the web view and
// dropped there, through the same handling as a real drop's data.
void inject_drop(Shell& shell, std::vector<std::string> paths);
#endif

// A request header's value, or empty when absent.
std::string request_header(WebKitURISchemeRequest* request, const char* name);

}  // namespace kelvane::shell
