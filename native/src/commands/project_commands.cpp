// Projects: their rows, folders, model links and notes.
#include "commands/project_commands.h"

#include <filesystem>
#include <system_error>

#include "commands/open_db.h"
#include "commands/stored_files.h"
#include "commands/vault_layout.h"
#include "db/model_sql.h"
#include "db/row_readers.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "platform/paths.h"

namespace kelvane {

namespace {

// The head both reading commands share; model_count counts link rows.
constexpr std::string_view kProjectsQuery =
    "SELECT p.id, p.name, p.created_at, "
    "(SELECT COUNT(*) FROM project_models pm WHERE pm.project_id = p.id) as model_count, "
    "p.folder_path, p.notes FROM projects p";

constexpr const char* kInsertProject =
    "INSERT INTO projects (id, name, created_at, folder_path, notes) VALUES (?1, ?2, ?3, ?4, '')";
constexpr const char* kRenameProject = "UPDATE projects SET name = ?1 WHERE id = ?2";
// The models linked to this project and to no other: they go with it.
constexpr const char* kModelsOnlyHere =
    "SELECT m.id, m.file_path, m.thumbnail_path FROM models m JOIN project_models pm ON "
    "pm.model_id = m.id WHERE pm.project_id = ?1 AND (SELECT COUNT(*) FROM project_models p2 "
    "WHERE p2.model_id = m.id) = 1";
constexpr const char* kDeleteProject = "DELETE FROM projects WHERE id = ?1";
constexpr const char* kUnlinkModel =
    "DELETE FROM project_models WHERE project_id = ?1 AND model_id = ?2";
constexpr const char* kProjectNotes = "SELECT COALESCE(notes, '') FROM projects WHERE id = ?1";
constexpr const char* kSetNotes = "UPDATE projects SET notes = ?1 WHERE id = ?2";

std::expected<std::string, std::string> first_text(const db::Statement& row) { return row.text(0); }

}  // namespace

Result<Project> create_project(AppState& state, std::string name) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  std::string id = new_id();
  std::string created_at = now_rfc3339();
  std::string vault = state.vault_path();

  std::string folder = default_project_folder_path(vault, id);
  if (auto r = create_project_folder(folder); !r) return std::unexpected(r.error());
  std::string folder_path = utf8_lossy(folder);

  if (auto r = db::execute(*db, kInsertProject, id, name, created_at, folder_path); !r) {
    return std::unexpected(r.error());
  }
  return Project{std::move(id),          std::move(name), std::move(created_at), 0,
                 std::move(folder_path), std::nullopt};
}

Result<std::vector<Project>> get_projects(AppState& state) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  std::string sql(kProjectsQuery);
  sql += " ORDER BY p.created_at DESC";
  return db::query_list(*db, sql, db::row_to_project);
}

Result<Project> get_project(AppState& state, std::string id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  std::string sql(kProjectsQuery);
  sql += " WHERE p.id = ?1";
  return db::query_one(*db, sql, db::row_to_project, id);
}

Result<Project> update_project(AppState& state, std::string id, std::string name) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  if (auto r = db::execute(*db, kRenameProject, name, id); !r) return std::unexpected(r.error());
  // Answered as get_project reads it, on a connection of its own.
  return get_project(state, std::move(id));
}

Result<void> delete_project(AppState& state, std::string id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  auto doomed = db::query_list(*db, kModelsOnlyHere, db::row_to_model_files, id);
  if (!doomed) return std::unexpected(doomed.error());
  auto folder = db::query_one(*db, db::kSelectProjectFolder, first_text, id);
  std::string folder_path = folder ? std::move(*folder) : std::string();

  db::RepeatedWrite delete_model(*db, db::kDeleteModel);
  for (const auto& model : *doomed) {
    // A model whose row stays keeps its files.
    if (!delete_model.run(model.id)) continue;
    remove_stored_files(*db, model.file_path, model.thumbnail_path);
  }
  // Models that stay (linked elsewhere too, or no longer linked here) must
  // not be left naming files inside the folder that is removed below.
  if (!folder_path.empty()) {
    if (auto r = move_files_out_of(*db, folder_path, state.vault_path()); !r) return r;
  }
  // The project's link rows go with it through the cascades.
  if (auto r = db::execute(*db, kDeleteProject, id); !r) return r;
  if (!folder_path.empty()) {
    // An import in another process may have committed a model into the
    // folder since the first pass; with the project's row gone no new one
    // can come. Should that fail, the folder stays rather than its files.
    if (!move_files_out_of(*db, folder_path, state.vault_path())) return {};
    std::error_code ec;
    std::filesystem::remove_all(folder_path, ec);
  }
  return {};
}

Result<void> add_model_to_project(AppState& state, std::string project_id, std::string model_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::execute(*db, db::kLinkModel, new_id(), project_id, model_id);
}

Result<void> remove_model_from_project(AppState& state, std::string project_id,
                                       std::string model_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::execute(*db, kUnlinkModel, project_id, model_id);
}

Result<std::string> get_project_notes(AppState& state, std::string project_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::query_one(*db, kProjectNotes, first_text, project_id);
}

Result<void> set_project_notes(AppState& state, std::string project_id, std::string notes) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  return db::execute(*db, kSetNotes, notes, project_id);
}

}  // namespace kelvane
