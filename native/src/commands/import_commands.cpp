// Single-file import: the file is copied into a model folder or a project
// folder, thumbnailed when it is a raster picture, and recorded as a model.
// The copy is written aside and named only once it is complete; a copy
// whose row can't be written is removed again.
#include "commands/import_commands.h"

#include <unistd.h>

#include <exception>

#include "commands/open_db.h"
#include "commands/pending_files.h"
#include "commands/staged_copy.h"
#include "commands/stored_files.h"
#include "commands/vault_layout.h"
#include "db/model_sql.h"
#include "db/row_readers.h"
#include "db/transaction.h"
#include "imaging/thumbnail.h"
#include "models/category.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace kelvane {

namespace {

// The parts of `file_path` every import takes before it stores anything.
struct Source {
  std::string id;
  std::string original_filename;
  std::string extension;
};

Result<Source> check_source(const std::string& file_path) {
  if (!path_exists(file_path)) return std::unexpected("File not found: " + file_path);
  return Source{new_id(), file_name_of(file_path), extension_of(file_path)};
}

// Where a single import's copy goes: the folder's path and its open
// `files` and `images` (opened without following a link).
struct Target {
  std::string files;
  std::string images;
  Fd files_fd;
};

Result<Target> open_target(const std::string& folder) {
  auto files_fd = open_sub_folder(folder, kFilesFolder);
  if (!files_fd) return std::unexpected(files_fd.error());
  auto images_fd = open_sub_folder(folder, kImagesFolder, /*may_be_missing=*/true);
  if (!images_fd) return std::unexpected(images_fd.error());
  return Target{join_path(folder, kFilesFolder), join_path(folder, kImagesFolder),
                std::move(*files_fd)};
}

// A copy put in place, and whether it is a new file of this import (which
// a failed row insert removes) or an identical one that was already there.
struct StoredCopy {
  std::string name;
  bool fresh = false;
};

// Copies the file aside, checks its size and puts it into `files` under its
// stored name (or a free one), then thumbnails it into `images`; fills in
// everything but the arguments' fields.
// The copy and its thumbnail are recorded in `pending` before either gets
// its name.
Result<Model> store_copy(const std::string& vault, const std::string& file_path,
                         const Source& source, const Target& target, PendingFiles& pending,
                         StoredCopy& stored) {
  const std::string name = stored_file_name(source.id, source.extension);
  if (auto too_long = path_limit_error(join_path(target.files, name), name)) {
    return std::unexpected(*too_long);
  }
  auto staged = stage_copy(vault, target.files_fd.get(), file_path);
  if (!staged) return std::unexpected(staged.error());
  if (auto r = pending.record({{join_path(target.files, name), true},
                               {join_path(target.images, source.id + ".png"), false}});
      !r) {
    return std::unexpected(r.error());
  }
  auto placed = staged->place(name);
  if (!placed) return std::unexpected(copy_failure(placed.error()));
  stored = {placed->name, !placed->shared};

  const std::string path = join_path(target.files, placed->name);
  Model model;
  model.id = source.id;
  model.extension = source.extension;
  model.original_filename = source.original_filename;
  model.file_path = utf8_lossy(path);
  model.metadata = file_size_metadata(path);
  model.thumbnail_path = generate_thumbnail_to(path, source.extension, target.images, source.id);
  model.category = std::string(extension_to_category(source.extension));
  return model;
}

// Takes back what store_copy made for a model whose row couldn't be written.
void remove_copy(const Target& target, const StoredCopy& stored, const Model& model) {
  if (stored.fresh) ::unlinkat(target.files_fd.get(), stored.name.c_str(), 0);
  if (model.thumbnail_path) remove_file_quietly(*model.thumbnail_path);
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
  return db::execute(db, db::kInsertModel, m.id, m.name, m.description, m.category, m.extension,
                     m.original_filename, m.file_path, m.thumbnail_path, m.metadata,
                     m.maker_category, m.created_at, m.updated_at);
}

// Writes model `m` and its link to `project_id` in one transaction.
Result<void> insert_linked_model(db::Database& db, const std::string& project_id, const Model& m) {
  auto tx = db::Transaction::begin(db);
  if (!tx) return std::unexpected(tx.error());
  if (auto r = insert_model(db, m); !r) return r;
  if (auto r = db::execute(db, db::kLinkModel, new_id(), project_id, m.id); !r) {
    return std::unexpected(link_failure_text(db, project_id, r.error()));
  }
  return tx->commit();
}

// The body every single import shares once its target and database are
// open: copies the file into `target` (recorded in `pending`), fills in the
// model from the arguments and writes it with `record` (a callable taking the
// Model and returning Result<void>). A model that can't be recorded takes its
// copy and thumbnail with it, and `record`'s error passes through unchanged.
template <typename Record>
Result<Model> import_into(PendingFiles& pending, const std::string& vault,
                          const std::string& file_path, const Source& source, const Target& target,
                          std::optional<std::string> name, std::optional<std::string> description,
                          std::optional<std::string> maker_category, Record record) {
  StoredCopy stored;
  auto model = store_copy(vault, file_path, source, target, pending, stored);
  if (!model) return model;
  fill_arguments(*model, file_path, std::move(name), std::move(description),
                 std::move(maker_category));
  if (auto r = record(*model); !r) {
    remove_copy(target, stored, *model);
    return std::unexpected(r.error());
  }
  return model;
}

}  // namespace

Result<Model> import_model(AppState& state, PathArg file_path, std::optional<std::string> name,
                           std::optional<std::string> description,
                           std::optional<std::string> maker_category) {
  auto source = check_source(file_path);
  if (!source) return std::unexpected(source.error());
  const std::string vault = state.vault_path();
  auto folder = create_model_folder(vault, source->id);
  if (!folder) return std::unexpected(folder.error());
  auto target = open_target(folder->root);
  if (!target) return std::unexpected(target.error());
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  PendingFiles pending(*db);
  return import_into(pending, vault, file_path, *source, *target, std::move(name),
                     std::move(description), std::move(maker_category),
                     [&](const Model& model) { return insert_model(*db, model); });
}

Result<Model> import_file_to_project(AppState& state, std::string project_id, PathArg file_path,
                                     std::optional<std::string> name,
                                     std::optional<std::string> description,
                                     std::optional<std::string> maker_category) {
  auto source = check_source(file_path);
  if (!source) return std::unexpected(source.error());
  const std::string vault = state.vault_path();
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  auto folder = resolve_project_dir(*db, vault, project_id);
  if (!folder) return std::unexpected(folder.error());
  if (auto r = create_dir_all(join_path(*folder, kFilesFolder)); !r) {
    return std::unexpected(r.error());
  }
  auto target = open_target(*folder);
  if (!target) return std::unexpected(target.error());
  // The model and its link are written together: a project that another
  // process deleted meanwhile leaves neither the row nor the copy.
  bool project_gone = false;
  auto record = [&](const Model& model) {
    auto recorded = insert_linked_model(*db, project_id, model);
    if (!recorded) project_gone = recorded.error().starts_with(kProjectGone);
    return recorded;
  };
  PendingFiles pending(*db);
  auto model = import_into(pending, vault, file_path, *source, *target, std::move(name),
                           std::move(description), std::move(maker_category), record);
  if (!model) {
    // A copy that failed because the project was deleted meanwhile answers
    // as the failed link does.
    if (!project_gone) {
      model = std::unexpected(link_failure_text(*db, project_id, std::move(model.error())));
      project_gone = model.error().starts_with(kProjectGone);
    }
    if (project_gone) remove_empty_project_folder(*folder);
    return model;
  }
  model->project_id = std::move(project_id);
  return model;
}

}  // namespace kelvane
