// The constant grant: 81 operations of the shell's modules and plugins, each
// granted to the window "main" for the local page, with no scopes and no
// explicit denials. Everything else is refused.
#include "shell/acl.h"

#include <algorithm>
#include <array>

namespace kelvane::shell {
namespace {

// Every granted name starts with this prefix, so a name without it is refused before the table is
// searched.
constexpr std::string_view kPluginPrefix = "plugin:";
// Compared with Caller::window byte for byte.
constexpr std::string_view kMainWindow = "main";

// Kept sorted (byte order) so that the lookup can bisect; a test checks it.
constexpr std::array<std::string_view, 81> kGranted{
    "plugin:app|bundle_type",
    "plugin:app|identifier",
    "plugin:app|name",
    "plugin:app|register_listener",
    "plugin:app|remove_listener",
    "plugin:app|shell_version",
    "plugin:app|supports_multiple_windows",
    "plugin:app|version",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:fs|copy_file",
    "plugin:fs|create",
    "plugin:fs|exists",
    "plugin:fs|fstat",
    "plugin:fs|ftruncate",
    "plugin:fs|lstat",
    "plugin:fs|mkdir",
    "plugin:fs|open",
    "plugin:fs|read",
    "plugin:fs|read_dir",
    "plugin:fs|read_file",
    "plugin:fs|read_text_file",
    "plugin:fs|read_text_file_lines",
    "plugin:fs|read_text_file_lines_next",
    "plugin:fs|remove",
    "plugin:fs|rename",
    "plugin:fs|seek",
    "plugin:fs|stat",
    "plugin:fs|truncate",
    "plugin:fs|unwatch",
    "plugin:fs|watch",
    "plugin:fs|write",
    "plugin:fs|write_file",
    "plugin:fs|write_text_file",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:resources|close",
    "plugin:shell|open",
    "plugin:webview|get_all_webviews",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|activity_name",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|get_all_windows",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_always_on_top",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_enabled",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|scene_identifier",
    "plugin:window|theme",
    "plugin:window|title",
};

}  // namespace

// The span views the static table, so it stays valid for the life of the program.
std::span<const std::string_view> granted_operations() { return kGranted; }

// A bare "plugin:" also counts as a plugin operation; it then fails the table lookup.
bool is_plugin_operation(std::string_view name) { return name.starts_with(kPluginPrefix); }

bool operation_allowed(std::string_view operation, const Caller& caller) {
  // Operations outside the plugin namespace are never granted here.
  if (!is_plugin_operation(operation)) return false;
  // Only the local page in the window named exactly "main" qualifies. A call from any other window
  // or from a remote page is refused, even for a listed operation.
  if (!caller.local_page || caller.window != kMainWindow) return false;
  // binary_search relies on kGranted staying in byte order. For example, "plugin:fs|read" from the
  // local page in "main" is found and allowed, while "plugin:fs|read_text" is not listed and is
  // refused.
  return std::binary_search(kGranted.begin(), kGranted.end(), operation);
}

// For example, "plugin:fs|chmod" gives "Command plugin:fs|chmod not allowed by ACL".
std::string not_allowed_by_acl(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace kelvane::shell
