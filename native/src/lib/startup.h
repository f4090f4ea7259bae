// Start-up up to the shell: find the vault, make its folders and database,
// and build the shared state. Shared by the application and the driver.
#pragma once

#include <memory>
#include <string>

#include "commands/app_state.h"

namespace kelvane {

// The exit status of every fatal start-up path.
inline constexpr int kFatalStatus = 101;

// The vault folder: the Documents folder (HOME, else the password database,
// else ".") joined with "Kelvane".
std::string vault_folder();

// Finds the Documents folder (HOME, else the password database, else "."),
// creates the five vault folders in order (each failure skipped silently),
// creates and empties the staging folder, runs the schema script and the
// migrations, and returns the shared state.
// On failure (start-up must not go on) returns the message for the user,
// which names the database file and what to do:
//  - the database file is missing or empty while `models` or `projects`
//    hold entries (a fresh, empty library would hide the old one);
//  - the engine reports the database as damaged;
//  - a column migration failed (the engine's text).
// A database that can't be opened for another reason (its folder can't be
// made) is no failure here: the commands answer their own texts later.
Result<std::unique_ptr<AppState>> prepare_vault();

}  // namespace kelvane
