/*
 * Reports the vault's path and sets up a vault by creating each listed folder, then initializing
 * the database file at its db path.
 */
#include "commands/vault_commands.h"

#include "commands/vault_layout.h"
#include "db/schema.h"
#include "platform/paths.h"

namespace kelvane {

std::string get_vault_path(AppState& state) { return state.vault_path(); }

Result<void> initialize_vault(AppState& state) {
  std::string vault = state.vault_path();
  for (const char* folder : kVaultFolders) {
    if (auto r = create_dir_all(join_path(vault, folder)); !r) return r;
  }
  return db::initialize_database(utf8_lossy(vault_db_path(vault)));
}

}  // namespace kelvane
