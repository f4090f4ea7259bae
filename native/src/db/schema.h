// The library's schema: the script, its migrations, and initialize_database.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kelvane::db {

class Database;

// The schema script as it is run (tables created when missing).
std::string_view schema_script();

// Runs `script` statement by statement; the first failure ends it.
std::expected<void, std::string> run_script(Database& db, std::string_view script);

// Opens `path`, runs the schema script, then the column migrations (their
// failures ignored) and the model-link index, and closes the connection. On
// failure returns the database error's text; nothing after it is run.
std::expected<void, std::string> initialize_database(const std::string& path);

}  // namespace kelvane::db
