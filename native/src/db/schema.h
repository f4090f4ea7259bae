// The library's schema: the script, its migrations, and initialize_database.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "db/database.h"

namespace kelvane::db {

// The schema script as it is run (tables created when missing).
std::string_view schema_script();

// Runs `script` statement by statement; the first failure ends it.
std::expected<void, std::string> run_script(Database& db, std::string_view script);

// Why a database could not be made ready.
struct SchemaFailure {
  enum class Kind {
    kUnusable,  // could not be opened (a missing folder, ...)
    kDamaged,   // the engine reports the file as damaged or as no database
    kUpgrade,   // the script or a column migration failed (for a migration:
                // for another reason than being done already)
  };
  Kind kind;
  std::string text;  // the database error's text
};

// Opens `path`, runs the schema script, then the column migrations and the
// model-link index, and closes the connection. A migration whose column is
// there already ("duplicate column name") counts as done; a failing index is
// ignored. On success returns the connection, for start-up's own work; on
// failure what failed and the engine's text, and nothing after it is run.
std::expected<Database, SchemaFailure> prepare_database(const std::string& path);

// prepare_database with the failure's text alone.
std::expected<void, std::string> initialize_database(const std::string& path);

}  // namespace kelvane::db
