// One running application per vault, the session-bus half: the running
// instance registers a GtkApplication under an identifier derived from its
// vault and presents its window when activated; a second launch on the same
// vault activates it over the bus and exits (start-up decides, from the
// vault's lock, when to ask). Main thread only.
#include <cstdlib>

#include "shell/gobject_ptr.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

// GApplication's object path for an identifier: "/" and the identifier with
// "." as "/" and "-" as "_".
std::string object_path(std::string_view id) {
  std::string path = "/";
  for (char c : id) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

void on_activate(GApplication*, gpointer data) {
  Shell& shell = *static_cast<Shell*>(data);
  if (shell.window) gtk_window_present(GTK_WINDOW(shell.window));
}

}  // namespace

std::string instance_identifier(std::string_view application_id, const std::string& vault) {
  // The real path, so that two spellings of one vault (a link, "..") meet.
  char* real = realpath(vault.c_str(), nullptr);
  std::string key = real ? real : vault;
  std::free(real);
  GCharPtr sum(g_compute_checksum_for_string(G_CHECKSUM_SHA256, key.c_str(), -1));
  // A bus-name element may not start with a digit.
  return std::string(application_id) + ".Vault_" + std::string(sum.get(), 16);
}

bool present_running_instance(const std::string& instance_id) {
  GError* failure = nullptr;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure));
  GErrorPtr error(failure);
  if (!bus) return false;
  GVariantBuilder platform;
  g_variant_builder_init(&platform, G_VARIANT_TYPE_VARDICT);
  // Lets the window manager hand the focus to the window being presented.
  if (const char* startup = std::getenv("DESKTOP_STARTUP_ID"); startup && *startup)
    g_variant_builder_add(&platform, "{sv}", "desktop-startup-id", g_variant_new_string(startup));
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), instance_id.c_str(), object_path(instance_id).c_str(),
      "org.freedesktop.Application", "Activate", g_variant_new("(a{sv})", &platform), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &failure));
  error.reset(failure);
  return reply != nullptr;
}

void register_instance(Shell& shell, const std::string& instance_id) {
  if (instance_id.empty() || !g_application_id_is_valid(instance_id.c_str())) return;
  shell.app = gtk_application_new(instance_id.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(shell.app, "activate", G_CALLBACK(on_activate), &shell);
  GError* failure = nullptr;
  // Without a session bus the window still opens; the vault's lock alone
  // then keeps a second launch out.
  (void)g_application_register(G_APPLICATION(shell.app), nullptr, &failure);
  GErrorPtr error(failure);
}

void unregister_instance(Shell& shell) {
  // Gives the name up, so a launch from now on does not ask a closing window.
  g_clear_object(&shell.app);
}

}  // namespace kelvane::shell
