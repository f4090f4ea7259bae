#include "lib/startup.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "commands/pending_files.h"
#include "commands/vault_layout.h"
#include "db/schema.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace kelvane {

namespace {

constexpr const char* kWhatToDo =
    " Restore vault.db from a backup, or move the vault folder away to start afresh with an "
    "empty library.";

// Whether the folder at `path` holds anything.
bool holds_entries(const std::string& path) {
  std::error_code ec;
  std::filesystem::directory_iterator it(path, ec);
  return !ec && it != std::filesystem::directory_iterator();
}

// A database that is missing or empty beside model or project folders: the
// engine would make a new, empty library of it.
bool library_without_database(const std::string& vault, const std::string& db_path) {
  struct stat st {};
  if (::stat(db_path.c_str(), &st) == 0 && st.st_size > 0) return false;
  return holds_entries(join_path(vault, "models")) || holds_entries(join_path(vault, "projects"));
}

std::string fatal_text(const std::string& db_path, const db::SchemaFailure& failure) {
  if (failure.kind == db::SchemaFailure::Kind::kDamaged) {
    return "The library database " + db_path + " is damaged (" + failure.text + ")." + kWhatToDo;
  }
  return "The library database " + db_path + " could not be upgraded (" + failure.text +
         "). Make sure the disk has free space, that the file is writable and that no other "
         "program holds it, then start Kelvane again.";
}

}  // namespace

std::string vault_folder() { return join_path(documents_folder(), "Kelvane"); }

Result<std::unique_ptr<AppState>> prepare_vault() {
  const std::string vault = vault_folder();
  const std::string db_path = vault_db_path(vault);
  for (const char* folder : kVaultFolders) (void)create_dir_all(join_path(vault, folder));
  // Whatever a killed import left half-written is no file of the library.
  const std::string staging = staging_folder_path(vault);
  (void)create_dir_all(staging);
  empty_folder(staging);
  const std::string db_text = utf8_lossy(db_path);
  if (library_without_database(vault, db_path)) {
    return std::unexpected("The library database " + db_text +
                           " is missing or empty, but the vault " + utf8_lossy(vault) +
                           " holds models or projects." + kWhatToDo);
  }
  if (auto db = db::prepare_database(db_text)) {
    // Files a killed import named before their rows came.
    remove_stranded_files(*db);
  } else if (db.error().kind != db::SchemaFailure::Kind::kUnusable) {
    return std::unexpected(fatal_text(db_text, db.error()));
  }
  return std::make_unique<AppState>(db_text, utf8_lossy(vault));
}

}  // namespace kelvane
