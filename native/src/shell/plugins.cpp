// The plugin operations that the page calls: the open panel, opening an
// address with the system, window-event listeners and the app's identity.
// Every other granted operation answers that it is not available here. Their
// arguments are read by the commands' binder, with its texts.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/arg_reader.h"
#include "platform/launcher.h"
#include "shell/gobject_ptr.h"
#include "shell/request_rules.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

using Request = WebKitURISchemeRequest*;

void reject(Request request, std::string text) {
  finish_json(request, 400, nlohmann::json(std::move(text)).dump());
}

// ---- dialog|open ----

// A shown panel's record, owned by its response handler (connect_owned):
// freed with the panel, answered or not, and then out of reach of a late
// response.
struct OpenPanel {
  GObjectPtr<WebKitURISchemeRequest> request;  // until answered
  bool multiple;
};

void on_panel_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* panel = static_cast<OpenPanel*>(data);
  if (!panel->request) return;  // answered already; the panel is on its way out
  nlohmann::json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    nlohmann::json paths = nlohmann::json::array();
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = files; it; it = it->next) {
      GCharPtr path(g_file_get_path(G_FILE(it->data)));
      if (path) paths.push_back(std::string(path.get()));
    }
    g_slist_free_full(files, g_object_unref);
    if (panel->multiple) {
      answer = paths;
    } else if (!paths.empty()) {
      answer = paths[0];
    }
  }
  finish_json(panel->request.get(), 200, answer.dump());
  panel->request.reset();
  // The response comes from inside the panel's own event handling (a click on
  // "Open" is still travelling up its widgets): destroying the panel now would
  // hand the rest of that event to unrealized widgets. Let it go once idle.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer native) -> gboolean {
        g_object_unref(native);
        return G_SOURCE_REMOVE;
      },
      dialog, nullptr);
}

constexpr std::string_view kOpenPanel = "plugin:dialog|open";

// Matches the extension in any letter case; "*" matches every name.
std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// The panel's options, read whole before anything is shown.
struct PanelOptions {
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> title;
  std::optional<PathArg> default_path;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, extensions
};

std::expected<PanelOptions, std::string> read_panel_options(const args::Object& options) {
  auto fields = args::read_all<std::optional<bool>, std::optional<bool>, std::optional<std::string>,
                               std::optional<PathArg>, std::optional<std::vector<args::Object>>>(
      options.members, kOpenPanel, {"directory", "multiple", "title", "defaultPath", "filters"});
  if (!fields) return std::unexpected(fields.error());
  auto& [directory, multiple, title, default_path, filters] = *fields;
  PanelOptions out{directory.value_or(false),
                   multiple.value_or(false),
                   std::move(title),
                   std::move(default_path),
                   {}};
  for (const args::Object& filter : filters.value_or(std::vector<args::Object>{})) {
    auto entry = args::read_all<std::string, std::vector<std::string>>(filter.members, kOpenPanel,
                                                                       {"name", "extensions"});
    if (!entry) return std::unexpected(entry.error());
    out.filters.emplace_back(std::move(std::get<0>(*entry)), std::move(std::get<1>(*entry)));
  }
  return out;
}

void open_panel(Shell& shell, Request request, std::optional<args::Object> given) {
  auto read = read_panel_options(given.value_or(args::Object{}));
  if (!read) return reject(request, read.error());
  const PanelOptions& options = *read;
  bool directory = options.directory;
  bool multiple = options.multiple;
  std::string title = options.title.value_or(directory ? "Open Folder" : "Open File");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), GTK_WINDOW(shell.window),
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open",
      "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // Without a folder GTK opens on its "Recent" list, where, from the second
  // panel of a session on (its location field left open by the first), the
  // location key puts the focus in a field that is not shown, and every key
  // typed after it reaches an unrealized widget. A folder opens it browsing.
  const bool has_folder = options.default_path && !options.default_path->empty();
  const char* folder = has_folder ? options.default_path->c_str() : g_get_home_dir();
  gtk_file_chooser_set_current_folder(chooser, folder);
  for (const auto& [name, extensions] : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, name.c_str());
    for (const std::string& extension : extensions) {
      gtk_file_filter_add_pattern(filter, extension_pattern(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating ref
  }
  connect_owned(dialog, "response", G_CALLBACK(on_panel_response),
                std::make_unique<OpenPanel>(new_ref(request), multiple));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// ---- shell|open ----

void open_address(Shell&, Request request, std::string address) {
  if (!shell_open_allowed(address)) {
    reject(request, "Not allowed to open this address: " + address);
    return;
  }
  if (auto opened = open_url(address); !opened) {
    reject(request, opened.error());
    return;
  }
  finish_json(request, 200, "null");
}

// ---- event|listen / unlisten ----

void listen(Shell& shell, Request request, std::string event, std::int64_t handler) {
  if (event.empty()) return reject(request, "listen needs an event name and a handler id");
  shell.listeners[event].insert(handler);
  finish_json(request, 200, nlohmann::json(handler).dump());
}

// An id that is not listening is a no-op.
void unlisten(Shell& shell, Request request, std::string event, std::int64_t event_id) {
  auto it = shell.listeners.find(event);
  if (it != shell.listeners.end()) {
    it->second.erase(event_id);
    if (it->second.empty()) shell.listeners.erase(it);
  }
  finish_json(request, 200, "null");
}

// ---- app|name, version, identifier ----

void app_name(Shell& shell, Request request) {
  finish_json(request, 200, nlohmann::json(shell.context.package.name).dump());
}

void app_version(Shell& shell, Request request) {
  finish_json(request, 200, nlohmann::json(shell.context.package.version.text()).dump());
}

void app_identifier(Shell& shell, Request request) {
  finish_json(request, 200, nlohmann::json(shell.context.identifier).dump());
}

// A granted operation that is implemented. The handler reads no JSON: the
// binder decodes the arguments by key, in order, and a failure is the
// rejection. The handler answers the request itself, at once or later.
struct PluginOperation {
  std::string_view name;
  std::function<void(Shell&, const CommandArgs&, Request)> run;
};

template <typename... Args>
PluginOperation bind(std::string_view name, void (*fn)(Shell&, Request, Args...),
                     std::array<std::string_view, sizeof...(Args)> keys) {
  return {name, [name, fn, keys](Shell& shell, const CommandArgs& args, Request request) {
            auto values = args::read_all<std::decay_t<Args>...>(args, name, keys);
            if (!values) return reject(request, values.error());
            std::apply([&](auto&&... v) { fn(shell, request, std::move(v)...); },
                       std::move(*values));
          }};
}

const std::vector<PluginOperation>& plugin_operations() {
  static const std::vector<PluginOperation> table = {
      bind(kOpenPanel, &open_panel, {"options"}),
      bind("plugin:shell|open", &open_address, {"path"}),
      bind("plugin:event|listen", &listen, {"event", "handler"}),
      bind("plugin:event|unlisten", &unlisten, {"event", "eventId"}),
      bind("plugin:app|name", &app_name, {}),
      bind("plugin:app|version", &app_version, {}),
      bind("plugin:app|identifier", &app_identifier, {}),
  };
  return table;
}

}  // namespace

std::span<const std::string_view> plugin_operation_names() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const PluginOperation& op : plugin_operations()) out.push_back(op.name);
    return out;
  }();
  return names;
}

void run_plugin_operation(Shell& shell, std::string_view operation, const CommandArgs& args,
                          Request request) {
  for (const PluginOperation& op : plugin_operations()) {
    if (op.name == operation) return op.run(shell, args, request);
  }
  reject(request, "Command " + std::string(operation) + " not available");
}

void emit_event(Shell& shell, std::string_view event, const nlohmann::json& payload) {
  auto it = shell.listeners.find(std::string(event));
  if (it == shell.listeners.end() || shell.view == nullptr) return;
  std::string script;
  std::string name = nlohmann::json(std::string(event)).dump();
  std::string data = payload.dump();
  for (std::int64_t id : it->second) {
    script += "window.__KELVANE__&&window.__KELVANE__.__dispatch(";
    script += std::to_string(id);
    script += ',';
    script += name;
    script += ',';
    script += data;
    script += ");";
  }
  webkit_web_view_evaluate_javascript(shell.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace kelvane::shell
