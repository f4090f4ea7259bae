// File drops on the web view: the shell claims drags that carry files
// (WebKit never sees them, so it never navigates to a dropped file) and sends
// the page the events "drag-enter", "drag-over", "drag-drop" and "drag-leave".
// Other drags (text, links inside the page) are left to WebKit.
#include <utility>

#include "shell/gobject_ptr.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string("text/uri-list"); }

bool carries_files(GdkDragContext* context) {
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list_atom()) return true;
  return false;
}

nlohmann::json position(const DropState& d) { return {{"x", d.x}, {"y", d.y}}; }

void cancel_pending_leave(DropState& d) {
  if (d.leave_source) {
    g_source_remove(d.leave_source);
    d.leave_source = 0;
  }
}

gboolean send_leave(gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  shell.drop.leave_source = 0;
  if (shell.drop.inside) emit_event(shell, "drag-leave", nullptr);
  shell.drop = DropState{};
  return G_SOURCE_REMOVE;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                   gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (!carries_files(context)) return FALSE;
  DropState& d = shell.drop;
  cancel_pending_leave(d);
  d.x = x;
  d.y = y;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  if (!d.data_requested) {
    d.data_requested = true;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);  // enter follows with the paths
  } else if (d.inside) {
    emit_event(shell, "drag-over", {{"position", position(d)}});
  }
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (!carries_files(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  // GTK leaves just before a drop; wait to see whether a drop follows.
  if (!shell.drop.leave_source) shell.drop.leave_source = g_idle_add(send_leave, &shell);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                 gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (!carries_files(context)) return FALSE;
  cancel_pending_leave(shell.drop);
  shell.drop.dropping = true;
  shell.drop.x = x;
  shell.drop.y = y;
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

std::vector<std::string> paths_of(GtkSelectionData* selection) {
  std::vector<std::string> paths;
  Owned<gchar*, g_strfreev> uris(gtk_selection_data_get_uris(selection));
  for (gchar** u = uris.get(); u && *u; ++u) {
    GCharPtr path(g_filename_from_uri(*u, nullptr, nullptr));
    if (path) paths.emplace_back(path.get());
  }
  return paths;
}

// The dragged files' paths have arrived: the first time they announce the
// drag, and for a drop they are delivered. Returns true for a drop, after
// which the drag state is cleared.
bool receive_paths(Shell& shell, std::vector<std::string> received) {
  DropState& d = shell.drop;
  d.paths = std::move(received);
  nlohmann::json paths = d.paths;
  if (!d.inside) {
    d.inside = true;
    emit_event(shell, "drag-enter", {{"paths", paths}, {"position", position(d)}});
  }
  if (!d.dropping) return false;
  emit_event(shell, "drag-drop", {{"paths", paths}, {"position", position(d)}});
  shell.drop = DropState{};
  return true;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
             guint, guint time, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (gtk_selection_data_get_target(selection) != uri_list_atom()) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (receive_paths(shell, paths_of(selection))) gtk_drag_finish(context, TRUE, FALSE, time);
}

}  // namespace

#ifdef KELVANE_AUTOMATION_ENABLED
void inject_drop(Shell& shell, std::vector<std::string> paths) {
  cancel_pending_leave(shell.drop);
  shell.drop = DropState{};
  receive_paths(shell, paths);  // as the first motion's data: enter
  emit_event(shell, "drag-over", {{"position", position(shell.drop)}});
  shell.drop.dropping = true;
  receive_paths(shell, std::move(paths));  // as the drop's data
}
#endif

void install_drop_handlers(Shell& shell) {
  GtkWidget* view = GTK_WIDGET(shell.view);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), &shell);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), &shell);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), &shell);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), &shell);
}

}  // namespace kelvane::shell
