// The stored files that model rows name: removing them when a model goes, and
// moving them out of a project folder that is about to be removed. Used by
// delete_model and delete_project; every failure here is the caller's to
// ignore or report, none is thrown.
#pragma once

#include <optional>
#include <string>

#include "commands/app_state.h"
#include "db/database.h"

namespace kelvane {

// Removes the file at `path`; a failure (a file already gone included) is
// ignored.
void remove_file_quietly(const std::string& path);

// Removes a deleted model's stored file and thumbnail. The stored file is
// removed only when no model row in `db` still names the same file_path, and
// is kept when that can't be checked; the thumbnail, when given, is removed.
// Failures are ignored.
void remove_stored_files(db::Database& db, const std::string& file_path,
                         const std::optional<std::string>& thumbnail_path);

// Moves the stored file and thumbnail of every model row that lies inside
// `folder` into that model's own folder (`<vault>/models/<id>/files` and
// `.../images`, created with `documentation` as for an import) and points the
// row at the new paths, so that `folder` can be removed without leaving a row
// that names a removed file. A file still named by another row is copied
// rather than moved; a file that is already gone is left alone.
// On failure returns the first error text; rows handled before it keep their
// new paths and the remaining files stay where they are.
Result<void> move_files_out_of(db::Database& db, const std::string& folder,
                               const std::string& vault_path);

}  // namespace kelvane
