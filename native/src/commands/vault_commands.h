// The two commands about the vault itself.
#pragma once

#include <string>

#include "commands/app_state.h"

namespace kelvane {

// The vault folder's path. Never fails.
std::string get_vault_path(AppState& state);

// Creates the five vault folders (the first failure ends it with the file
// system's text, earlier folders stay) and runs the schema script.
Result<void> initialize_vault(AppState& state);

}  // namespace kelvane
