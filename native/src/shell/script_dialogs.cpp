// The page's alert and confirmation prompts as the application's own GTK
// message dialogs: titled with the product name, modal to the window,
// "Cancel" and "OK" with "Cancel" the default. The dialog stays open without
// blocking the event loop; the page's script waits for its answer. Main
// thread only.
#include <memory>

#include "shell/gobject_ptr.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

// A shown dialog's record, owned by its response handler (connect_owned):
// freed with the dialog, whether it was answered or destroyed without an
// answer (with its window), and then out of reach of a late response.
struct OpenDialog {
  Shell* shell;
  Owned<WebKitScriptDialog, webkit_script_dialog_unref> script;  // until answered
};

#ifdef KELVANE_AUTOMATION_ENABLED
// A button's text as shown (without its mnemonic mark).
std::string shown_label(GtkWidget* button) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(button));
  return GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "";
}

// What the dialog shows, read back from its widgets, for the test hook.
nlohmann::json describe(Shell& shell, GtkWidget* widget) {
  GtkWindow* window = GTK_WINDOW(widget);
  GtkDialog* dialog = GTK_DIALOG(widget);
  gchar* shown_text = nullptr;
  g_object_get(widget, "text", &shown_text, nullptr);
  GCharPtr text(shown_text);
  // The buttons in the order they stand in their row.
  nlohmann::json buttons = nlohmann::json::array();
  GtkWidget* ok = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
  Owned<GList, g_list_free> row(
      ok ? gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(ok))) : nullptr);
  for (GList* it = row.get(); it; it = it->next)
    if (GTK_IS_BUTTON(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data)))
      buttons.push_back(shown_label(GTK_WIDGET(it->data)));
  GtkWidget* focus = gtk_window_get_focus(window);
  GtkWidget* cancel = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_CANCEL);
  nlohmann::json d = {
      {"title", gtk_window_get_title(window) ? gtk_window_get_title(window) : ""},
      {"text", text ? text.get() : ""},
      {"buttons", buttons},
      {"cancelIsDefault", cancel != nullptr && gtk_widget_has_default(cancel)},
      {"cancelHasFocus", cancel != nullptr && focus == cancel},
      {"modal", gtk_window_get_modal(window) == TRUE},
      {"transientForMain", gtk_window_get_transient_for(window) == GTK_WINDOW(shell.window)},
      {"answer", nullptr},
  };
  return d;
}
#endif

// Closes a dialog from its response handler. Answered from inside its own
// input (a key press or a click still on its way up the widgets), it is
// hidden now and destroyed once idle. A close by Escape is destroyed by GTK
// meanwhile, hence the reference.
void close_dialog(GtkWidget* dialog) {
  gtk_widget_hide(dialog);
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer widget) -> gboolean {
        gtk_widget_destroy(GTK_WIDGET(widget));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(dialog), g_object_unref);
}

// The first answer goes to the page; the dialog then closes, and any later
// response (a second click before it is gone) finds it answered.
void on_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* open = static_cast<OpenDialog*>(data);
  if (!open->script) return;
  bool ok = response == GTK_RESPONSE_OK;
  if (webkit_script_dialog_get_dialog_type(open->script.get()) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(open->script.get(), ok);
  webkit_script_dialog_close(open->script.get());
  open->script.reset();
#ifdef KELVANE_AUTOMATION_ENABLED
  open->shell->last_script_dialog["answer"] = ok ? "OK" : "Cancel";
#endif
  close_dialog(GTK_WIDGET(dialog));
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* script, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
  // The page asks only alerts and confirmations; text prompts and the
  // leave-page question keep WebKit's own dialog.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  if (!shell.window) return FALSE;

  GtkWidget* widget = gtk_message_dialog_new(
      GTK_WINDOW(shell.window),
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(script));
  GtkDialog* dialog = GTK_DIALOG(widget);
  gtk_window_set_title(GTK_WINDOW(widget), shell.context.package.name.c_str());
  GtkWidget* default_button;
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
    default_button = gtk_dialog_add_button(dialog, "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(dialog, "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_CANCEL);
  } else {
    default_button = gtk_dialog_add_button(dialog, "_OK", GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);
  }

  connect_owned(
      widget, "response", G_CALLBACK(on_response),
      std::make_unique<OpenDialog>(&shell, Owned<WebKitScriptDialog, webkit_script_dialog_unref>(
                                               webkit_script_dialog_ref(script))));
  gtk_widget_show_all(widget);
  gtk_widget_grab_focus(default_button);
#ifdef KELVANE_AUTOMATION_ENABLED
  shell.last_script_dialog = describe(shell, widget);
#endif
  return TRUE;
}

}  // namespace

void install_script_dialogs(Shell& shell) {
  g_signal_connect(shell.view, "script-dialog", G_CALLBACK(on_script_dialog), &shell);
}

}  // namespace kelvane::shell
