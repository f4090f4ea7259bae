#include "db/schema.h"

#include <sqlite3.h>

#include "db/database.h"
#include "db/statement.h"

namespace kelvane::db {

namespace {

// The schema script; its byte layout is kept as the library has always had it.
constexpr std::string_view kSchemaScript =
    R"sql(
        PRAGMA journal_mode=WAL;
        PRAGMA foreign_keys=ON;
    
        CREATE TABLE IF NOT EXISTS models (
            id TEXT PRIMARY KEY,
            name TEXT NOT NULL,
            description TEXT,
            category TEXT NOT NULL,
            extension TEXT NOT NULL,
            original_filename TEXT NOT NULL,
            file_path TEXT NOT NULL,
            thumbnail_path TEXT,
            metadata TEXT,
            created_at TEXT NOT NULL,
            updated_at TEXT NOT NULL
        );
    
        CREATE TABLE IF NOT EXISTS projects (
            id TEXT PRIMARY KEY,
            name TEXT NOT NULL,
            created_at TEXT NOT NULL
        );
    
        CREATE TABLE IF NOT EXISTS project_models (
            id TEXT PRIMARY KEY,
            project_id TEXT NOT NULL,
            model_id TEXT NOT NULL,
            FOREIGN KEY (project_id) REFERENCES projects(id) ON DELETE CASCADE,
            FOREIGN KEY (model_id) REFERENCES models(id) ON DELETE CASCADE,
            UNIQUE(project_id, model_id)
        );
    
        CREATE TABLE IF NOT EXISTS tags (
            id TEXT PRIMARY KEY,
            name TEXT NOT NULL UNIQUE
        );
    
        CREATE TABLE IF NOT EXISTS model_tags (
            id TEXT PRIMARY KEY,
            model_id TEXT NOT NULL,
            tag_id TEXT NOT NULL,
            FOREIGN KEY (model_id) REFERENCES models(id) ON DELETE CASCADE,
            FOREIGN KEY (tag_id) REFERENCES tags(id) ON DELETE CASCADE,
            UNIQUE(model_id, tag_id)
        );
        
)sql";

// Columns added after the first release; on a file that has them each fails
// with "duplicate column name", which is the normal case.
constexpr std::string_view kMigrations[] = {
    "ALTER TABLE models ADD COLUMN maker_category TEXT NOT NULL DEFAULT 'other'",
    "ALTER TABLE projects ADD COLUMN folder_path TEXT DEFAULT ''",
    "ALTER TABLE projects ADD COLUMN notes TEXT DEFAULT ''",
};

// Lets get_models find a model's first project link without scanning the
// link table (the UNIQUE pair starts with project_id). Failure is ignored.
constexpr std::string_view kModelLinkIndex =
    "CREATE INDEX IF NOT EXISTS project_models_model_id ON project_models(model_id)";

// The files an import is about to name (commands/pending_files); made
// where missing, beside the tables the library has always had.
constexpr std::string_view kPendingFilesTable =
    "CREATE TABLE IF NOT EXISTS pending_files "
    "(path TEXT NOT NULL, numbered INTEGER NOT NULL, owner TEXT NOT NULL)";

}  // namespace

std::string_view schema_script() { return kSchemaScript; }

std::expected<void, std::string> run_script(Database& db, std::string_view script) {
  // Statement by statement; a statement that yields a row (the journal-mode
  // pragma) is stepped once and not read further.
  const char* rest = script.data();
  const char* end = script.data() + script.size();
  while (rest < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), rest, static_cast<int>(end - rest), &raw, &tail);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(raw);
      return std::unexpected(db.error_text());
    }
    rest = tail;
    if (!raw) continue;  // only white space or comments were left
    Statement stmt(db.handle(), raw);
    if (auto r = stmt.step(); !r) return std::unexpected(r.error());
  }
  return {};
}

std::expected<Database, SchemaFailure> prepare_database(const std::string& path) {
  using Kind = SchemaFailure::Kind;
  // The connection's settings and the script read the file's header and
  // its schema: a cheap probe that finds a file that is no database or whose
  // first pages are damaged. Told by the engine's texts for SQLITE_NOTADB and
  // SQLITE_CORRUPT as well, since a statement's finalisation may have reset
  // the connection's error code.
  auto damaged_text = [](const std::string& text) {
    return text.starts_with(sqlite3_errstr(SQLITE_NOTADB)) ||
           text.starts_with(sqlite3_errstr(SQLITE_CORRUPT)) ||
           text.starts_with("malformed database schema");
  };
  auto db = Database::open(path);
  if (!db) {
    return std::unexpected(
        SchemaFailure{damaged_text(db.error()) ? Kind::kDamaged : Kind::kUnusable, db.error()});
  }
  auto damaged = [&](const std::string& text) {
    const int code = sqlite3_errcode(db->handle()) & 0xFF;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || damaged_text(text);
  };
  if (auto r = run_script(*db, kSchemaScript); !r) {
    return std::unexpected(
        SchemaFailure{damaged(r.error()) ? Kind::kDamaged : Kind::kUpgrade, r.error()});
  }
  for (auto migration : kMigrations) {
    auto r = db->execute(migration);
    if (!r && !r.error().starts_with("duplicate column name")) {
      return std::unexpected(
          SchemaFailure{damaged(r.error()) ? Kind::kDamaged : Kind::kUpgrade, r.error()});
    }
  }
  (void)db->execute(kModelLinkIndex);
  (void)db->execute(kPendingFilesTable);
  return std::move(*db);
}

std::expected<void, std::string> initialize_database(const std::string& path) {
  auto r = prepare_database(path);
  if (!r) return std::unexpected(std::move(r.error().text));
  return {};
}

}  // namespace kelvane::db
