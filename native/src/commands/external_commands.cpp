// The viewer application, the file manager, project folders and the text
// fetch. Starting programs goes through platform/launcher, the fetch through
// net/fetch.
#include "commands/external_commands.h"

#include "commands/open_db.h"
#include "db/model_sql.h"
#include "db/row_readers.h"
#include "net/fetch.h"
#include "platform/launcher.h"
#include "platform/paths.h"

namespace kelvane {

namespace {

// The bundle names locate_viewer tries, in this order; the first that exists wins, so an earlier
// entry shadows a later one.
constexpr const char* kViewerCandidates[] = {"Fennick Viewer.app", "Dorvik Maker.app"};
constexpr const char* kNotInstalled = "Fennick Viewer is not installed";
constexpr const char* kNoProjectFolder = "Project folder not found";

}  // namespace

// Stops at the first candidate path that exists. When none does it returns nullopt rather than an
// error, so each caller words the failure itself.
std::optional<std::string> locate_viewer(const std::string& applications_folder) {
  for (const char* bundle : kViewerCandidates) {
    std::string path = join_path(applications_folder, bundle);
    if (path_exists(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> find_viewer() { return locate_viewer(); }

// The lookup comes before any launch, so a missing viewer fails with kNotInstalled and nothing is
// started. `file_path` itself is not checked here.
Result<void> open_in_viewer_from(const std::string& applications_folder, std::string file_path) {
  auto viewer = locate_viewer(applications_folder);
  if (!viewer) return std::unexpected(std::string(kNotInstalled));
  return open_with_application(*viewer, file_path);
}

Result<void> open_in_viewer(PathArg file_path) {
  return open_in_viewer_from(kApplicationsFolder, std::move(file_path));
}

Result<void> open_in_explorer(PathArg path) { return reveal_path(path); }

// An unknown id already fails inside query_one, so only a found row whose folder text is empty
// reaches the kNoProjectFolder check.
Result<void> open_project_folder(AppState& state, std::string project_id) {
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  auto folder = db::query_one(
      *db, db::kSelectProjectFolder, [](const db::Statement& row) { return row.text(0); },
      project_id);
  if (!folder) return std::unexpected(folder.error());
  if (folder->empty()) return std::unexpected(std::string(kNoProjectFolder));
  return open_folder(*folder);
}

// A thin forward: the URL goes in unchanged and the result comes back unchanged.
Result<std::string> fetch_text(std::string url) { return net::fetch_text(url); }

}  // namespace kelvane
