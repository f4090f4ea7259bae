// The page's web process dying while the window is open (a crash, the
// system's memory limit, a kill from outside): the window would keep its last
// frame and ignore every input. The shell loads the page again instead, at
// the address it showed, and gives up with an error dialog when the page
// keeps dying (page_recovery.h has the rule). The vault lives in this
// process, so nothing of it goes with the page. Main thread only.
//
// A new web process starts afresh: WebKit gives it the user content manager's
// scripts (the bridge with its invoke key) and loads our web-process
// extension with its start data again, so the page has its bridge and its
// direct read as before.
#include <cstdio>

#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

struct Recovery {
  Shell* shell;
  std::string start;  // the window's start address
};

const char* death_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended";
  }
  return "ended for an unknown reason";
}

void on_gave_up_response(GtkDialog*, gint, gpointer data) {
  // Any answer (OK, Escape, the dialog's own close) closes the window, which
  // quits; the dialog goes with its parent.
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_widget_destroy(shell.window);
}

// Not modal: the window's own close button stays usable beside it.
void show_gave_up_dialog(Shell& shell) {
  if (!shell.window) return;
  const PageDeaths& deaths = shell.page_deaths;
  auto window_seconds = std::chrono::duration_cast<std::chrono::seconds>(deaths.window()).count();
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(shell.window), GTK_DIALOG_DESTROY_WITH_PARENT,
                             GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "The page keeps failing");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog),
      "The window's page stopped working %d times within %lld seconds, so it is not loaded "
      "again. Close Kelvane and start it again.",
      deaths.limit(), static_cast<long long>(window_seconds));
  gtk_window_set_title(GTK_WINDOW(dialog), shell.context.package.name.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  g_signal_connect(dialog, "response", G_CALLBACK(on_gave_up_response), &shell);
  gtk_widget_show_all(dialog);
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto& recovery = *static_cast<Recovery*>(data);
  Shell& shell = *recovery.shell;
  // Our own close ends the process on purpose; a page that dies while the
  // close waits for it fails that question, and the close goes on.
  if (shell.closing.asked || !shell.window) return;
  // The event listeners were the dead page's; the new page makes its own.
  shell.listeners.clear();
  const char* uri = webkit_web_view_get_uri(view);
  std::string address = reload_address(uri ? uri : "", recovery.start);
  bool reload = shell.page_deaths.record(PageDeaths::Clock::now());
  if (reload) {
    std::fprintf(stderr, "Kelvane: the page's web process %s; loading %s again\n",
                 death_reason(reason), uri ? uri : recovery.start.c_str());
    webkit_web_view_load_uri(view, address.c_str());
  } else {
    std::fprintf(
        stderr,
        "Kelvane: the page's web process %s, %d times within %lld s; not loading it "
        "again\n",
        death_reason(reason), shell.page_deaths.limit(),
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::seconds>(shell.page_deaths.window()).count()));
    show_gave_up_dialog(shell);
  }
  std::fflush(stderr);
}

}  // namespace

void install_page_recovery(Shell& shell, std::string start) {
  g_signal_connect_data(
      shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
      new Recovery{&shell, std::move(start)},
      [](gpointer data, GClosure*) { delete static_cast<Recovery*>(data); },
      static_cast<GConnectFlags>(0));
}

}  // namespace kelvane::shell
