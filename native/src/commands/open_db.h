// The connection opener every database command uses.
#pragma once

#include "commands/app_state.h"
#include "db/database.h"

namespace kelvane {

// Copies db_path out of `state` and opens it with the connection settings.
// On failure returns the display text.
inline Result<db::Database> open_db(const AppState& state) {
  return db::Database::open(state.db_path());
}

}  // namespace kelvane
