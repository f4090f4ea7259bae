#include "lib/startup.h"

#include "commands/vault_layout.h"
#include "db/schema.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace kelvane {

std::string vault_folder() { return join_path(documents_folder(), "Kelvane"); }

std::unique_ptr<AppState> prepare_vault() {
  const std::string vault = vault_folder();
  const std::string db_path = vault_db_path(vault);
  for (const char* folder : kVaultFolders) (void)create_dir_all(join_path(vault, folder));
  // Whatever a killed import left half-written is no file of the library.
  const std::string staging = staging_folder_path(vault);
  (void)create_dir_all(staging);
  empty_folder(staging);
  const std::string db_text = utf8_lossy(db_path);
  (void)db::initialize_database(db_text);
  return std::make_unique<AppState>(db_text, utf8_lossy(vault));
}

}  // namespace kelvane
