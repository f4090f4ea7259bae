// Start-up up to the shell: find the vault, make its folders and database,
// and build the shared state. Shared by the application and the driver.
#pragma once

#include <memory>
#include <string>

#include "commands/app_state.h"

namespace kelvane {

// The vault folder: the Documents folder (HOME, else the password database,
// else ".") joined with "Kelvane".
std::string vault_folder();

// Finds the Documents folder (HOME, else the password database, else "."),
// creates the five vault folders in order (each failure skipped silently),
// creates and empties the staging folder,
// runs the schema script (failure ignored) and returns the shared state.
std::unique_ptr<AppState> prepare_vault();

}  // namespace kelvane
