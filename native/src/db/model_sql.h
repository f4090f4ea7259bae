// The statements more than one command group runs, kept as one text each so
// that a column added to a table is added in one place.
#pragma once

namespace kelvane::db {

// The twelve model columns every model reader expects, in order, each name
// after `prefix` (a table alias such as "m." or nothing). A macro so that
// the statements below stay literals.
#define KELVANE_MODEL_COLUMNS(prefix)                                             \
  prefix "id, " prefix "name, " prefix "description, " prefix "category, " prefix \
         "extension, " prefix "original_filename, " prefix "file_path, " prefix   \
         "thumbnail_path, " prefix "metadata, " prefix "maker_category, " prefix  \
         "created_at, " prefix "updated_at"

inline constexpr const char* kModelColumns = KELVANE_MODEL_COLUMNS("");

// One new model row: the twelve columns as ?1..?12.
inline constexpr const char* kInsertModel =
    "INSERT INTO models (" KELVANE_MODEL_COLUMNS("") ")\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";

// Links model ?3 to project ?2 under link id ?1; an existing link stays.
inline constexpr const char* kLinkModel =
    "INSERT OR IGNORE INTO project_models (id, project_id, model_id) VALUES (?1, ?2, ?3)";

// Removes model ?1; its project and tag links go with it (the keys cascade).
inline constexpr const char* kDeleteModel = "DELETE FROM models WHERE id = ?1";

// The folder of project ?1, empty when it has none.
inline constexpr const char* kSelectProjectFolder =
    "SELECT COALESCE(folder_path, '') FROM projects WHERE id = ?1";

}  // namespace kelvane::db
