// The vault's folder layout: the names of its folders and the paths at fixed
// places in it (its database, the model and project folders, staging), which
// start-up and the commands join from here instead of spelling them again;
// and what every import shares: the file-name parts of a path, the names
// under which imported files are stored and the `metadata` text written with
// each imported model. (The vault's lock file is named in platform/vault_lock.)
//
// Path parts are computed on the path text as received, components separated
// by "/". Where a part is absent the functions give the empty text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_state.h"
#include "db/database.h"
#include "platform/staged_file.h"

namespace kelvane {

// The five top-level vault folders, in the order they are created.
inline constexpr const char* kVaultFolders[] = {"files", "thumbnails", "db", "projects", "models"};

// The three sub-folders of every model folder and project folder.
inline constexpr const char* kFilesFolder = "files";
inline constexpr const char* kImagesFolder = "images";
inline constexpr const char* kDocumentationFolder = "documentation";

// The vault's folder for files being written before they take their place;
// start-up empties it.
inline constexpr const char* kStagingFolder = ".staging";

// Creates where missing and opens the vault's staging folder; an unusable
// folder gives a closed Fd, and files are then staged beside their target.
Fd open_staging_folder(std::string_view vault_path);

// The refusal of a path the system can't open or delete by its name: a
// component over 255 bytes, or more than 4,095 bytes in all. `what` names
// the file in the text. None when the path fits.
std::optional<std::string> path_limit_error(std::string_view path, std::string_view what);

// Opens the sub-folder `name` (files, images) of the model or project
// folder `folder` without following a link in its place; a missing one
// gives a closed Fd when `may_be_missing`. A link in its place fails with
// "Not a folder but a symbolic link: <path>"; other failures with the file
// system's text.
Result<Fd> open_sub_folder(const std::string& folder, const char* name,
                           bool may_be_missing = false);

// The last component of `path`, trailing slashes (and "." components) ignored;
// empty when the path ends in ".." or is the root.
// "/a/Part.STL" gives "Part.STL"; "/a/b/" gives "b"; "/a/.." and "/" give "".
std::string file_name_of(std::string_view path);

// The extension of `path`'s file name lower-cased (full Unicode mapping):
// the part after the last dot; empty when the name holds no dot, when its
// only dot is its first character, or when the name ends with a dot.
// "Part.STL" gives "stl"; "a.tar.gz" gives "gz"; ".hidden" and "README" give "".
std::string extension_of(std::string_view path);

// The file name without its extension and the dot before it; the whole name
// when it has no extension. "a.tar.gz" gives "a.tar"; ".hidden" gives
// ".hidden"; "name." gives "name".
std::string stem_of(std::string_view path);

// The name a single imported file is stored under: the id, a dot and the
// stored extension ("<id>." when the extension is empty).
std::string stored_file_name(std::string_view model_id, std::string_view extension);

// The compact `metadata` text {"file_size":N} with the size in bytes of the
// file at `path` (symbolic links followed); N is 0 when the size can't be read.
std::string file_size_metadata(const std::string& path);
// The same text for a size already known (a file just written and checked).
std::string size_metadata(uint64_t size);

// <vault>/.staging: the staging folder.
std::string staging_folder_path(std::string_view vault_path);

// <vault>/db/vault.db: the library's database.
std::string vault_db_path(std::string_view vault_path);

// <vault>/models/<model id>.
std::string model_folder_path(std::string_view vault_path, std::string_view model_id);

// <vault>/projects/<project id>: the folder a project gets by default.
std::string default_project_folder_path(std::string_view vault_path, std::string_view project_id);

// A model folder and its sub-folders.
struct ModelFolder {
  std::string root;
  std::string files;
  std::string images;
  std::string documentation;
};

// Creates the folder of a model imported on its own: `documentation` first
// (its failure ignored), then `files`, then `images`, each with missing
// parents. On failure of `files` or `images` returns the file system's error
// text; the folders made before it stay.
Result<ModelFolder> create_model_folder(std::string_view vault_path, std::string_view model_id);

// Creates project folder `folder` with missing parents (failure: the file
// system's error text), then its `files`, `images` and `documentation`
// sub-folders, ignoring their failures.
Result<void> create_project_folder(const std::string& folder);

// Finds the folder of project `project_id` for an import, assigning and
// creating it where needed, over the caller's connection:
//  - reads the project's folder_path (no project: "Query returned no rows");
//  - when it is NULL or empty, takes default_project_folder_path and stores
//    it in the row at once (a failed update is returned before anything is
//    created);
//  - creates the folder with missing parents (failure: the file system's
//    error text), then its `files`, `images` and `documentation` sub-folders,
//    ignoring their failures.
// On success returns the folder's path text (a stored text used unchanged).
Result<std::string> resolve_project_dir(db::Database& db, const std::string& vault_path,
                                        const std::string& project_id);

// The start of the answer of an import whose project was deleted meanwhile.
inline constexpr std::string_view kProjectGone = "Project no longer exists: ";

// The answer for a link of a new model to project `project_id` that failed
// with `error`: "Project no longer exists: <id>" when the project's row is
// gone (deleted by another process meanwhile), else `error` unchanged.
std::string link_failure_text(db::Database& db, const std::string& project_id, std::string error);

// After an import into a project that no longer exists: removes the
// folders the import may have made again (`folder`'s sub-folders and then
// `folder` itself), each only when empty.
void remove_empty_project_folder(const std::string& folder);

// The images folder that thumbnails and covers sent for model `model_id` go
// to: the `images` sub-folder of a project the model is linked to (the
// first link the database yields) when that project's folder_path is not
// empty, else <vault>/models/<model id>/images. Database failures fall back
// to the model folder. Neither tests nor creates the folder. Never fails.
std::string get_model_images_dir(db::Database& db, const std::string& model_id,
                                 const std::string& vault_path);

}  // namespace kelvane
