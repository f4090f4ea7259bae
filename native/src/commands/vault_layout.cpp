/*
 * Builds the vault's paths and folders and answers small questions about file names. Path helpers
 * join the vault root with fixed folder names for the database, staging, per-model and per-project
 * folders, and create_model_folder and create_project_folder make those folders. Name helpers take
 * the last path component and split it at its last dot. A project's folder is read from the
 * projects table, and a default one is stored back when the row has none. A model's images folder
 * follows one linked project's folder when that folder is set, and otherwise the model's own
 * folder.
 */
#include "commands/vault_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "db/model_sql.h"
#include "db/row_readers.h"
#include "platform/paths.h"
#include "platform/text_case.h"

namespace kelvane {

namespace {

constexpr std::string_view kStoreFolder = "UPDATE projects SET folder_path = ?1 WHERE id = ?2";
constexpr std::string_view kProjectExists = "SELECT COUNT(*) FROM projects WHERE id = ?1";
// LIMIT 1 has no ORDER BY, so for a model in several projects the database decides whose folder is
// used.
constexpr std::string_view kLinkedFolder =
    "SELECT p.folder_path FROM projects p\n"
    "JOIN project_models pm ON pm.project_id = p.id\n"
    "WHERE pm.model_id = ?1 LIMIT 1";

// The file name split at its last dot; `has_extension` false when there is
// no extension at all (as opposed to an empty one).
struct NameParts {
  std::string_view stem;
  std::string_view extension;
  bool has_extension = false;
};

// "model.STL" gives stem "model" and extension "STL". ".hidden" has no extension because its dot
// is at 0. "a." has an empty extension with has_extension true.
NameParts split_name(std::string_view name) {
  NameParts parts{name, {}, false};
  // Without this check, ".." would split into "." and an empty extension.
  if (name.empty() || name == "..") return parts;
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return parts;
  parts.stem = name.substr(0, dot);
  parts.extension = name.substr(dot + 1);
  parts.has_extension = true;
  return parts;
}

}  // namespace

// Returns the last named component, skipping trailing slashes and "." parts. For example, "a/b/./"
// strips to "a/b/.", drops the "." and gives "b". A ".." part, "/", "./" or an empty path gives
// "".
std::string file_name_of(std::string_view path) {
  std::string_view rest = path;
  while (true) {
    while (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    if (rest.empty()) return {};
    size_t slash = rest.rfind('/');
    std::string_view last = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (last == "..") return {};
    if (last == ".") {
      // A "." inside the path names nothing; a leading one is the current
      // folder, which has no name of its own.
      if (slash == std::string_view::npos) return {};
      rest = rest.substr(0, slash);
      continue;
    }
    return std::string(last);
  }
}

// Lower-cased, so "Part.STL" gives "stl". A name without a dot, or one with only a leading dot,
// gives "".
std::string extension_of(std::string_view path) {
  std::string name = file_name_of(path);
  return to_lower_full(split_name(name).extension);
}

// "archive.tar.gz" gives "archive.tar", because only the last dot splits.
std::string stem_of(std::string_view path) {
  std::string name = file_name_of(path);
  return std::string(split_name(name).stem);
}

// The extension is not checked, so an empty one still yields the id followed by a dot.
std::string stored_file_name(std::string_view model_id, std::string_view extension) {
  std::string out(model_id);
  out += '.';
  out += extension;
  return out;
}

// A file that can't be stat'ed reports a size of 0 rather than an error.
std::string file_size_metadata(const std::string& path) {
  struct stat st {};
  unsigned long long size = 0;
  if (::stat(path.c_str(), &st) == 0) size = static_cast<unsigned long long>(st.st_size);
  return "{\"file_size\":" + std::to_string(size) + "}";
}

// A failure to create the folder is ignored. If the folder can't be opened, an empty Fd is
// returned, which callers pass to StagedFile::create as is.
Fd open_staging_folder(std::string_view vault_path) {
  const std::string path = staging_folder_path(vault_path);
  (void)create_dir_all(path);
  auto fd = open_folder_fd(path);
  return fd ? std::move(*fd) : Fd();
}

// Checks the whole path against 4,095 bytes and each slash-separated part against 255, with `what`
// naming the item in the message. For example, a 300-byte file name under a short folder fails the
// second check.
std::optional<std::string> path_limit_error(std::string_view path, std::string_view what) {
  constexpr size_t kMaxName = 255, kMaxPath = 4095;
  if (path.size() > kMaxPath) {
    return "Path too long (over 4,095 bytes): " + std::string(what);
  }
  size_t start = 0;
  // Uses <= so that the part after the last slash is checked too. Once start passes path.size(),
  // the loop ends.
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash - start > kMaxName)
      return "File name too long (over 255 bytes): " + std::string(what);
    start = slash + 1;
  }
  return std::nullopt;
}

// Opens `name` through the parent folder's descriptor. With may_be_missing set, a missing entry
// gives an empty Fd instead of an error.
Result<Fd> open_sub_folder(const std::string& folder, const char* name, bool may_be_missing) {
  auto parent = open_folder_fd(folder);
  if (!parent) return std::unexpected(parent.error());
  auto fd = open_folder_at(parent->get(), name);
  if (fd) return fd;
  // errno is saved here, before the fstatat below can overwrite it.
  const int err = errno;
  if (may_be_missing && err == ENOENT) return Fd();
  struct stat st {};
  if (::fstatat(parent->get(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
    // Whatever the link points to is no folder of the vault.
    return std::unexpected("Not a folder but a symbolic link: " + join_path(folder, name));
  }
  // Any other failure returns open_folder_at's own error.
  return fd;
}

// Gives the same text as file_size_metadata, for a size that is already known.
std::string size_metadata(uint64_t size) { return "{\"file_size\":" + std::to_string(size) + "}"; }

std::string staging_folder_path(std::string_view vault_path) {
  return join_path(vault_path, kStagingFolder);
}

std::string vault_db_path(std::string_view vault_path) {
  return join_path(join_path(vault_path, "db"), "vault.db");
}

std::string model_folder_path(std::string_view vault_path, std::string_view model_id) {
  return join_path(join_path(vault_path, "models"), model_id);
}

std::string default_project_folder_path(std::string_view vault_path, std::string_view project_id) {
  return join_path(join_path(vault_path, "projects"), project_id);
}

Result<ModelFolder> create_model_folder(std::string_view vault_path, std::string_view model_id) {
  ModelFolder folder;
  folder.root = model_folder_path(vault_path, model_id);
  folder.files = join_path(folder.root, kFilesFolder);
  folder.images = join_path(folder.root, kImagesFolder);
  folder.documentation = join_path(folder.root, kDocumentationFolder);
  (void)create_dir_all(folder.documentation);
  // Creating the documentation folder is best effort, but these two must exist because files and
  // pictures are moved into them.
  if (auto r = create_dir_all(folder.files); !r) return std::unexpected(r.error());
  if (auto r = create_dir_all(folder.images); !r) return std::unexpected(r.error());
  return folder;
}

// Only the project folder itself must be created; its three subfolders are best effort.
Result<void> create_project_folder(const std::string& folder) {
  if (auto r = create_dir_all(folder); !r) return r;
  for (const char* sub : {kFilesFolder, kImagesFolder, kDocumentationFolder}) {
    (void)create_dir_all(join_path(folder, sub));
  }
  return {};
}

// An empty stored path gets the default <vault>/projects/<id>, which is saved to the row first so
// later calls find it. The folder and its subfolders are then created in either case.
Result<std::string> resolve_project_dir(db::Database& db, const std::string& vault_path,
                                        const std::string& project_id) {
  auto stored = db::query_one(
      db, db::kSelectProjectFolder, [](const db::Statement& row) { return row.text(0); },
      project_id);
  if (!stored) return std::unexpected(stored.error());
  std::string folder = std::move(*stored);
  if (folder.empty()) {
    folder = utf8_lossy(default_project_folder_path(vault_path, project_id));
    if (auto r = db::execute(db, kStoreFolder, folder, project_id); !r) {
      return std::unexpected(r.error());
    }
  }
  if (auto r = create_project_folder(folder); !r) return std::unexpected(r.error());
  return folder;
}

// When the project row no longer exists, the error becomes kProjectGone followed by the id. If the
// count fails or the project still exists, the original error is kept.
std::string link_failure_text(db::Database& db, const std::string& project_id, std::string error) {
  auto n = db::query_one(
      db, kProjectExists, [](const db::Statement& row) { return row.integer(0); }, project_id);
  if (n && *n == 0) return std::string(kProjectGone) + project_id;
  return error;
}

// rmdir removes only empty folders, so a subfolder or folder that still holds anything stays.
// Every result is ignored.
void remove_empty_project_folder(const std::string& folder) {
  for (const char* sub : {kFilesFolder, kImagesFolder, kDocumentationFolder}) {
    ::rmdir(join_path(folder, sub).c_str());
  }
  ::rmdir(folder.c_str());
}

// Only computes the path; open_images_dir creates the folder.
std::string get_model_images_dir(db::Database& db, const std::string& model_id,
                                 const std::string& vault_path) {
  auto linked = db::query_one(
      db, kLinkedFolder, [](const db::Statement& row) { return row.optional_text(0); }, model_id);
  // A failed query, a NULL or an empty folder all fall back to <vault>/models/<id>/images.
  if (linked && *linked && !(*linked)->empty()) return join_path(**linked, kImagesFolder);
  return join_path(model_folder_path(vault_path, model_id), kImagesFolder);
}

}  // namespace kelvane
