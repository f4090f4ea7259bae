// Single-file import: the file is copied into a model folder or a project
// folder, thumbnailed when it is a raster picture, and recorded as a model.
#include "commands/import_commands.h"

#include <sys/stat.h>

#include <exception>

#include "commands/open_db.h"
#include "commands/vault_layout.h"
#include "db/row_readers.h"
#include "imaging/thumbnail.h"
#include "models/category.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/ids.h"
#include "platform/paths.h"

namespace kelvane {

namespace {

constexpr std::string_view kInsertModel =
    "INSERT INTO models (id, name, description, category, extension, original_filename, "
    "file_path, thumbnail_path, metadata, maker_category, created_at, updated_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
constexpr std::string_view kLinkModel =
    "INSERT OR IGNORE INTO project_models (id, project_id, model_id) VALUES (?1, ?2, ?3)";

// The parts of `file_path` every import takes before it stores anything.
struct Source {
  std::string id;
  std::string original_filename;
  std::string extension;
};

Result<Source> check_source(const std::string& file_path) {
  struct stat st {};
  if (::stat(file_path.c_str(), &st) != 0) {
    return std::unexpected("File not found: " + file_path);
  }
  return Source{new_id(), file_name_of(file_path), extension_of(file_path)};
}

// Copies the file into `files_dir` under its stored name and thumbnails the
// copy into `images_dir`; fills in everything but the arguments' fields.
Result<Model> store_copy(const std::string& file_path, const Source& source,
                         const std::string& files_dir, const std::string& images_dir) {
  std::string stored = join_path(files_dir, stored_file_name(source.id, source.extension));
  if (auto copied = copy_file(file_path, stored); !copied) {
    return std::unexpected("Copy failed: " + copied.error());
  }
  Model model;
  model.id = source.id;
  model.extension = source.extension;
  model.original_filename = source.original_filename;
  model.file_path = utf8_lossy(stored);
  model.metadata = file_size_metadata(stored);
  model.thumbnail_path = generate_thumbnail_to(stored, source.extension, images_dir, source.id);
  model.category = std::string(extension_to_category(source.extension));
  return model;
}

void fill_arguments(Model& model, const std::string& file_path, std::optional<std::string> name,
                    std::optional<std::string> description,
                    std::optional<std::string> maker_category) {
  model.name = name ? std::move(*name) : stem_of(file_path);
  model.description = std::move(description);
  model.maker_category = maker_category ? std::move(*maker_category) : kDefaultMakerCategory;
  model.created_at = now_rfc3339();
  model.updated_at = model.created_at;
}

Result<void> insert_model(db::Database& db, const Model& m) {
  return db::execute(db, kInsertModel, m.id, m.name, m.description, m.category, m.extension,
                     m.original_filename, m.file_path, m.thumbnail_path, m.metadata,
                     m.maker_category, m.created_at, m.updated_at);
}

}  // namespace

Result<Model> import_model(AppState& state, std::string file_path, std::optional<std::string> name,
                           std::optional<std::string> description,
                           std::optional<std::string> maker_category) {
  auto source = check_source(file_path);
  if (!source) return std::unexpected(source.error());
  const std::string vault = state.vault_path();
  auto folder = create_model_folder(vault, source->id);
  if (!folder) return std::unexpected(folder.error());
  auto model = store_copy(file_path, *source, folder->files, folder->images);
  if (!model) return model;
  fill_arguments(*model, file_path, std::move(name), std::move(description),
                 std::move(maker_category));
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  if (auto r = insert_model(*db, *model); !r) return std::unexpected(r.error());
  return model;
}

Result<Model> import_file_to_project(AppState& state, std::string project_id,
                                     std::string file_path, std::optional<std::string> name,
                                     std::optional<std::string> description,
                                     std::optional<std::string> maker_category) {
  auto source = check_source(file_path);
  if (!source) return std::unexpected(source.error());
  const std::string vault = state.vault_path();
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  auto folder = resolve_project_dir(*db, vault, project_id);
  if (!folder) return std::unexpected(folder.error());
  const std::string files = join_path(*folder, kFilesFolder);
  if (auto r = create_dir_all(files); !r) return std::unexpected(r.error());
  auto model = store_copy(file_path, *source, files, join_path(*folder, kImagesFolder));
  if (!model) return model;
  fill_arguments(*model, file_path, std::move(name), std::move(description),
                 std::move(maker_category));
  if (auto r = insert_model(*db, *model); !r) return std::unexpected(r.error());
  if (auto r = db::execute(*db, kLinkModel, new_id(), project_id, model->id); !r) {
    return std::unexpected(r.error());
  }
  model->project_id = std::move(project_id);
  return model;
}

}  // namespace kelvane
