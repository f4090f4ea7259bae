// The shell's window "main": the web context with its schemes, the page
// bridge, the navigation rule, the window geometry and icon, the optional
// automation session, and the GTK event loop.
#include <cstring>

#include "platform/ids.h"
#include "platform/modules.h"
#include "shell/gobject_ptr.h"
#include "shell/page_origin.h"
#include "shell/painting.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {

std::string_view bridge_script();  // generated from bridge.js

namespace {

// Two fresh ids are joined and every '-' is removed, so the key can sit inside the double-quoted
// JavaScript literal that build_window writes.
std::string draw_invoke_key() {
  std::string key = new_id() + new_id();
  std::erase(key, '-');
  return key;
}

// "index.html" maps to the origin's root; any other page is appended, so a url of "about.html"
// gives kPageOrigin + "/about.html". The first load and install_page_recovery both use this
// address.
std::string start_address(const WindowConfig& w) {
  std::string root = std::string(kPageOrigin) + "/";
  return w.url == "index.html" ? root : root + w.url;
}

// Navigations stay on the page's own origin. WebKit asks for every frame and
// does not say which, so the rule holds for frames too; the page's frames are
// its own documents (about:blank, about:srcdoc).
bool navigation_allowed(const char* uri) {
  // A navigation without an address is refused.
  if (!uri) return false;
  std::string_view address = uri;
  return address == "about:blank" || address == "about:srcdoc" || is_own_page_address(address);
}

// Returning TRUE means the decision was made here. Every new-window request is ignored, a
// navigation to an address that navigation_allowed rejects is ignored, and any other decision
// type, such as a response, falls through to WebKit's default.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (!navigation_allowed(webkit_uri_request_get_uri(request))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;  // the default decision
}

// An automation session that asks for a view is given the shell's one existing view rather than a
// new one.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

// The session is told the product's name and version, and its create-web-view requests are routed
// to on_create_web_view.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  Owned<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
  webkit_application_info_set_name(info.get(), shell.context.package.name.c_str());
  const Version& v = shell.context.package.version;
  webkit_application_info_set_version(info.get(), static_cast<guint64>(v.major),
                                      static_cast<guint64>(v.minor), static_cast<guint64>(v.patch));
  webkit_automation_session_set_application_info(session, info.get());
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &shell);
}

// A page's own window.close() goes through request_close instead of destroying the window.
void on_view_close(WebKitWebView*, gpointer data) { request_close(*static_cast<Shell*>(data)); }

void on_window_destroy(GtkWidget*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  // The page has had its chance to finish its saves (request_close), so its
  // process is ended outright, and on purpose: it is not replaced.
  shell.closing.asked = true;
  end_close_handling(shell);
  if (shell.view) webkit_web_view_terminate_web_process(shell.view);
  // Both pointers are cleared so that Builder::run, after gtk_main returns, does not destroy the
  // window a second time.
  shell.window = nullptr;
  shell.view = nullptr;
  unregister_instance(shell);
  gtk_main_quit();  // the last (only) window closed
}

// The folder of the web-process extension: beside the running executable,
// or else where the build put it (test programs run from folders of their own).
std::string page_extension_folder() {
  // The built path names the module file; everything before its last '/' is its folder, so
  // "/b/ext/libkelvane-page.so" gives "/b/ext".
  constexpr const char* kBuilt = KELVANE_PAGE_EXTENSION_BUILT;
  std::string built_folder = std::string(kBuilt).substr(0, std::string(kBuilt).rfind('/'));
  std::string executable = executable_folder();
  if (executable.empty()) return built_folder;
  std::string folder = executable + "web-extensions";
  std::string module = folder + "/libkelvane-page.so";
  // The folder beside the executable is chosen only when it holds the module as a regular file;
  // otherwise the build's folder is used.
  return g_file_test(module.c_str(), G_FILE_TEST_IS_REGULAR) ? folder : built_folder;
}

// The web process loads our extension (the page's direct file read) and is
// told the asset scope it must apply.
void set_up_page_extension(Shell& shell) {
  // Set right after the context is made, before the view is created on it.
  webkit_web_context_set_web_extensions_directory(shell.web_context,
                                                  page_extension_folder().c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      shell.web_context, g_variant_new_string(shell.context.asset_scope.c_str()));
}

void build_window(Shell& shell, bool native_dialogs) {
  const WindowConfig& w = shell.context.window;
  shell.web_context = webkit_web_context_new();
  set_up_page_extension(shell);
  if (shell.automation) {
    webkit_web_context_set_automation_allowed(shell.web_context, TRUE);
    g_signal_connect(shell.web_context, "automation-started", G_CALLBACK(on_automation_started),
                     &shell);
  }
  register_schemes(shell);

  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // The invoke key is written as a constant ahead of the bridge code; it is the same key
  // handle_ipc compares with the invoke-key header of each ipc request.
  std::string script = "const __KELVANE_INVOKE_KEY__ = \"" + shell.invoke_key + "\";\n" +
                       std::string(bridge_script());
  const std::string page = std::string(kPageOrigin) + "/*";
  const char* allow[] = {page.c_str(), nullptr};
  Owned<WebKitUserScript, webkit_user_script_unref> user_script(
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
  webkit_user_content_manager_add_script(content.get(), user_script.get());

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // Developer tools stay off and scripts cannot open windows on their own; on_decide_policy also
  // ignores every new-window request.
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  webkit_settings_set_enable_webgl(settings.get(), TRUE);

  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context,
                                            "user-content-manager", content.get(), "settings",
                                            settings.get(), "is-controlled-by-automation",
                                            shell.automation ? TRUE : FALSE, nullptr));

  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);
  // requested_options turns native dialogs off by default under automation.
  if (native_dialogs) install_script_dialogs(shell);
  if (w.drag_drop_enabled) install_drop_handlers(shell);
  install_page_recovery(shell, start_address(w));

  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(shell.window);
  gtk_window_set_title(window, w.title.c_str());
  gtk_window_set_default_size(window, w.width, w.height);
  GdkGeometry hints{};
  hints.min_width = w.min_width;
  hints.min_height = w.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, w.resizable);
  gtk_window_set_decorated(window, w.decorations);
  gtk_window_set_deletable(window, w.closable);
  gtk_window_set_keep_above(window, w.always_on_top);
  gtk_window_set_focus_on_map(window, w.focus);
  if (w.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);

  const IconImage& icon = shell.context.icon;
  // The icon is used only when its data is exactly width × height × 4 RGBA bytes: a 32 × 32 icon
  // needs 4096. The pixbuf reads these bytes in place, with no free function, so
  // shell.context.icon must outlive it, including as the default icon.
  if (icon.width > 0 &&
      icon.rgba.size() == static_cast<std::size_t>(icon.width) * icon.height * 4) {
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB,
                                                          TRUE, 8, icon.width, icon.height,
                                                          icon.width * 4, nullptr, nullptr));
    gtk_window_set_icon(window, pixbuf.get());
    gtk_window_set_default_icon(pixbuf.get());
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.view));
  // on_window_destroy quits the loop, so closing this one window ends the shell.
  g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroy), &shell);
  install_close_handling(shell);
  webkit_web_view_load_uri(shell.view, start_address(w).c_str());
  if (w.maximized) gtk_window_maximize(window);
  if (w.fullscreen) gtk_window_fullscreen(window);
  if (w.visible) gtk_widget_show_all(shell.window);
  if (w.visible && w.focus) gtk_widget_grab_focus(GTK_WIDGET(shell.view));
}

}  // namespace

// Both setters return the builder so calls chain; run refuses to start until both have been given.
Builder& Builder::manage(std::unique_ptr<AppState> state) {
  state_ = std::move(state);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

// The state and handler are checked before GTK starts, so a builder missing either fails without
// opening the display. GTK is initialized with no arguments, so it reads none of the program's
// command line.
Result<int> Builder::run(AppContext context, const RunOptions& options) {
  if (!state_) return std::unexpected("no application state was registered");
  if (!handler_) return std::unexpected("no command handler was installed");
  int argc = 0;
  if (!gtk_init_check(&argc, nullptr)) return std::unexpected("cannot open the display");
  choose_painting();

  // The Shell lives on this stack frame through gtk_main; every signal and scheme handler holds
  // its address, so it must not be reached from the loop after this function returns.
  Shell shell;
  shell.context = std::move(context);
  shell.state = std::move(state_);
  shell.handler = std::move(handler_);
  shell.automation = options.automation;
  // A fresh key for each run, drawn before build_window writes it into the bridge script.
  shell.invoke_key = draw_invoke_key();
  build_window(shell, options.native_dialogs);
  register_instance(shell, options.instance_id);
  gtk_main();
  // If the window still exists here, destroying it runs on_window_destroy's clean-up; otherwise
  // that handler has already cleared shell.window.
  if (shell.window) gtk_widget_destroy(shell.window);
  end_close_handling(shell);
  unregister_instance(shell);
  g_clear_object(&shell.web_context);
  return 0;
}

// Outside automation-enabled builds this is always false and the arguments are ignored.
bool automation_requested(int argc, char** argv) {
#ifdef KELVANE_AUTOMATION_ENABLED
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--automation") == 0) return true;
#else
  (void)argc;
  (void)argv;
#endif
  return false;
}

// Native dialogs are on by default, except under automation; in automation-enabled builds
// "--native-dialogs" turns them back on, so "--automation --native-dialogs" gives both.
RunOptions requested_options(int argc, char** argv) {
  RunOptions options;
  options.automation = automation_requested(argc, argv);
  options.native_dialogs = !options.automation;
#ifdef KELVANE_AUTOMATION_ENABLED
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--native-dialogs") == 0) options.native_dialogs = true;
#endif
  return options;
}

}  // namespace kelvane::shell
