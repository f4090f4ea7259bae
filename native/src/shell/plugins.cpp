// The plugin operations that the page calls: the open panel, opening an
// address with the system, window-event listeners and the app's identity.
// Every other granted operation answers that it is not available here.

#include "shell/gobject_ptr.h"
#include "shell/request_rules.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

std::string text_or(const nlohmann::json& obj, const char* key, std::string fallback = "") {
  if (obj.is_object() && obj.contains(key) && obj[key].is_string())
    return obj[key].get<std::string>();
  return fallback;
}

bool flag(const nlohmann::json& obj, const char* key) {
  return obj.is_object() && obj.contains(key) && obj[key].is_boolean() && obj[key].get<bool>();
}

void reject(WebKitURISchemeRequest* request, std::string text) {
  finish_json(request, 400, nlohmann::json(std::move(text)).dump());
}

// ---- dialog|open ----

struct OpenPanel {
  WebKitURISchemeRequest* request;
  bool multiple;
};

void on_panel_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* panel = static_cast<OpenPanel*>(data);
  nlohmann::json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    nlohmann::json paths = nlohmann::json::array();
    GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = files; it; it = it->next) {
      char* path = g_file_get_path(G_FILE(it->data));
      if (path) paths.push_back(std::string(path));
      g_free(path);
    }
    g_slist_free_full(files, g_object_unref);
    if (panel->multiple) {
      answer = paths;
    } else if (!paths.empty()) {
      answer = paths[0];
    }
  }
  finish_json(panel->request, 200, answer.dump());
  g_object_unref(panel->request);
  delete panel;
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

void open_panel(Shell& shell, const nlohmann::json& args, WebKitURISchemeRequest* request) {
  nlohmann::json options =
      args.is_object() && args.contains("options") ? args["options"] : nlohmann::json::object();
  bool directory = flag(options, "directory");
  bool multiple = flag(options, "multiple");
  std::string title = text_or(options, "title", directory ? "Open Folder" : "Open File");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), GTK_WINDOW(shell.window),
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Open",
      "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  std::string default_path = text_or(options, "defaultPath");
  // Without a folder GTK opens on its "Recent" list, where, from the second
  // panel of a session on (its location field left open by the first), the
  // location key puts the focus in a field that is not shown, and every key
  // typed after it reaches an unrealized widget. A folder opens it browsing.
  const char* folder = default_path.empty() ? g_get_home_dir() : default_path.c_str();
  gtk_file_chooser_set_current_folder(chooser, folder);
  if (options.is_object() && options.contains("filters") && options["filters"].is_array()) {
    for (const auto& f : options["filters"]) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, text_or(f, "name").c_str());
      if (f.is_object() && f.contains("extensions") && f["extensions"].is_array()) {
        for (const auto& ext : f["extensions"]) {
          if (!ext.is_string()) continue;
          std::string e = ext.get<std::string>();
          if (e == "*") {
            gtk_file_filter_add_pattern(filter, "*");
            continue;
          }
          // Match the extension in any letter case.
          std::string pattern = "*.";
          for (unsigned char c : e) {
            if (g_ascii_isalpha(c)) {
              pattern += '[';
              pattern += static_cast<char>(g_ascii_tolower(c));
              pattern += static_cast<char>(g_ascii_toupper(c));
              pattern += ']';
            } else {
              pattern += static_cast<char>(c);
            }
          }
          gtk_file_filter_add_pattern(filter, pattern.c_str());
        }
      }
      gtk_file_chooser_add_filter(chooser, filter);  // takes the floating ref
    }
  }
  auto* panel = new OpenPanel{request, multiple};
  g_object_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(on_panel_response), panel);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// ---- shell|open ----

void open_address(Shell&, const nlohmann::json& args, WebKitURISchemeRequest* request) {
  std::string address = text_or(args, "path");
  if (!shell_open_allowed(address)) {
    reject(request, "Not allowed to open this address: " + address);
    return;
  }
  const char* argv[] = {"xdg-open", address.c_str(), nullptr};
  GError* failure = nullptr;
  const bool started =
      g_spawn_async(nullptr, const_cast<char**>(argv), nullptr,
                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                             G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, &failure);
  GErrorPtr error(failure);
  if (!started) {
    reject(request, error->message);
    return;
  }
  finish_json(request, 200, "null");
}

// ---- event|listen / unlisten ----

void listen(Shell& shell, const nlohmann::json& args, WebKitURISchemeRequest* request) {
  std::string event = text_or(args, "event");
  if (event.empty() || !args.contains("handler") || !args["handler"].is_number_integer()) {
    reject(request, "listen needs an event name and a handler id");
    return;
  }
  std::int64_t id = args["handler"].get<std::int64_t>();
  shell.listeners[event].insert(id);
  finish_json(request, 200, nlohmann::json(id).dump());
}

void unlisten(Shell& shell, const nlohmann::json& args, WebKitURISchemeRequest* request) {
  std::string event = text_or(args, "event");
  if (args.is_object() && args.contains("eventId") && args["eventId"].is_number_integer()) {
    auto it = shell.listeners.find(event);
    if (it != shell.listeners.end()) {
      it->second.erase(args["eventId"].get<std::int64_t>());
      if (it->second.empty()) shell.listeners.erase(it);
    }
  }
  finish_json(request, 200, "null");
}

// ---- app|name, version, identifier ----

void app_name(Shell& shell, const nlohmann::json&, WebKitURISchemeRequest* request) {
  finish_json(request, 200, nlohmann::json(shell.context.package.name).dump());
}

void app_version(Shell& shell, const nlohmann::json&, WebKitURISchemeRequest* request) {
  finish_json(request, 200, nlohmann::json(shell.context.package.version.text()).dump());
}

void app_identifier(Shell& shell, const nlohmann::json&, WebKitURISchemeRequest* request) {
  finish_json(request, 200, nlohmann::json(shell.context.identifier).dump());
}

// The granted operations that are implemented, each with its handler. A
// handler answers the request itself, at once or later.
struct PluginOperation {
  std::string_view name;
  void (*run)(Shell&, const nlohmann::json& args, WebKitURISchemeRequest*);
};

constexpr PluginOperation kPluginOperations[] = {
    {"plugin:dialog|open", open_panel},
    {"plugin:shell|open", open_address},
    {"plugin:event|listen", listen},
    {"plugin:event|unlisten", unlisten},
    {"plugin:app|name", app_name},
    {"plugin:app|version", app_version},
    {"plugin:app|identifier", app_identifier},
};

}  // namespace

void run_plugin_operation(Shell& shell, std::string_view operation, const nlohmann::json& args,
                          WebKitURISchemeRequest* request) {
  for (const PluginOperation& op : kPluginOperations) {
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
  for (std::int64_t id : it->second)
    script += "window.__KELVANE__&&window.__KELVANE__.__dispatch(" + std::to_string(id) + "," +
              name + "," + data + ");";
  webkit_web_view_evaluate_javascript(shell.view, script.c_str(),
                                      static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
}

}  // namespace kelvane::shell
