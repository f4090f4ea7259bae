// Closing the window "main" without losing what the page has not saved yet.
// Every way the window closes comes here first: the window manager's close
// (delete-event), the web view's own close request (window.close(), and
// WebDriver's close-window), and the application told to quit (SIGTERM,
// SIGINT, SIGHUP). The page is asked to finish its pending saves
// (window.__KELVANE_BEFORE_CLOSE__(), which resolves once they have ended);
// the window is destroyed when it answers, or after kCloseWaitMs at the
// latest. Unfinished work is reported on standard error in one line. The
// main loop keeps running while the page finishes, so its saves reach the
// dispatcher. Main thread only.
#include <glib-unix.h>

#include <csignal>
#include <cstdio>

#include "shell/close_report.h"
#include "shell/gobject_ptr.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

// Runs in the page's main world; a page without the function has nothing
// to finish.
constexpr const char* kAskPage =
    "const finish = window.__KELVANE_BEFORE_CLOSE__;"
    "return typeof finish === 'function' ? finish() : [];";

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

void finish_close(Shell& shell) {
  if (shell.closing.timeout != 0) {
    g_source_remove(shell.closing.timeout);
    shell.closing.timeout = 0;
  }
  if (shell.window) gtk_widget_destroy(shell.window);  // on to on_window_destroy
}

void on_page_answer(GObject* source, GAsyncResult* result, gpointer data) {
  GError* failure = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                          result, &failure);
  GErrorPtr error(failure);
  GObjectPtr<JSCValue> answer(value);
  // Cancelled: the window went another way, and the shell may be gone.
  if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  Shell& shell = *static_cast<Shell*>(data);
  if (!shell.closing.asked) return;
  if (!answer) {
    report(close_unasked_report(error ? error->message : "no answer"));
  } else {
    GCharPtr json(jsc_value_to_json(answer.get(), 0));
    std::optional<std::string> line =
        close_report(json ? std::optional<std::string_view>(json.get()) : std::nullopt);
    if (line) report(*line);
  }
  finish_close(shell);
}

gboolean on_close_wait_over(gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  shell.closing.timeout = 0;
  report(close_timeout_report());
  finish_close(shell);
  return G_SOURCE_REMOVE;
}

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  request_close(*static_cast<Shell*>(data));
  return TRUE;  // the window goes once the page has answered
}

gboolean on_quit_signal(gpointer data) {
  request_close(*static_cast<Shell*>(data));
  return G_SOURCE_CONTINUE;
}

}  // namespace

void request_close(Shell& shell) {
  if (shell.closing.asked || !shell.window) return;
  shell.closing.asked = true;
  if (!shell.view) {
    finish_close(shell);
    return;
  }
  shell.closing.cancel = g_cancellable_new();
  shell.closing.timeout = g_timeout_add(kCloseWaitMs, on_close_wait_over, &shell);
  webkit_web_view_call_async_javascript_function(shell.view, kAskPage, -1, nullptr, nullptr,
                                                 nullptr, shell.closing.cancel, on_page_answer,
                                                 &shell);
}

void install_close_handling(Shell& shell) {
  g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete_event), &shell);
  int index = 0;
  for (int signal : {SIGTERM, SIGINT, SIGHUP})
    shell.closing.signal_sources[index++] = g_unix_signal_add(signal, on_quit_signal, &shell);
}

void end_close_handling(Shell& shell) {
  for (guint& source : shell.closing.signal_sources) {
    if (source != 0) g_source_remove(source);
    source = 0;
  }
  if (shell.closing.timeout != 0) g_source_remove(shell.closing.timeout);
  shell.closing.timeout = 0;
  if (shell.closing.cancel) g_cancellable_cancel(shell.closing.cancel);
  g_clear_object(&shell.closing.cancel);
}

}  // namespace kelvane::shell
