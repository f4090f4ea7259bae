// The permission grant for the shell's plugin operations: the constant set of
// operations that the window "main" may call from the local page, and the
// check made on every IPC request. Pure logic (no GTK); immutable.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kelvane::shell {

// Where a request came from, as the shell established it.
struct Caller {
  bool local_page = false;  // the front-end scheme's own page (origin checked)
  std::string_view window;  // the calling window's label
};

// The granted operations, full names ("plugin:dialog|open"), sorted.
std::span<const std::string_view> granted_operations();

// True when `operation` (a full "plugin:" name) is granted to `caller`: the
// name is in the grant, the caller is the local page and the window label is
// exactly "main".
bool operation_allowed(std::string_view operation, const Caller& caller);

// True for names of plugin operations ("plugin:" prefix); other names are the
// program's own commands, which no grant covers.
bool is_plugin_operation(std::string_view name);

// "Command {} not allowed by ACL".
std::string not_allowed_by_acl(std::string_view operation);

}  // namespace kelvane::shell
