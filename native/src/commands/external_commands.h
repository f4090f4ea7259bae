// Commands that reach outside the vault: the viewer application, the file
// manager, project folders and the text fetch.
#pragma once

#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/path_arg.h"

namespace kelvane {

// Where the viewer applications are looked for.
inline constexpr const char* kApplicationsFolder = "/Applications";

// The first of "<folder>/Fennick Viewer.app" and "<folder>/Dorvik Maker.app"
// that exists (links followed; a plain file counts), or none.
std::optional<std::string> locate_viewer(
    const std::string& applications_folder = kApplicationsFolder);

// Opens the project's stored folder with the desktop's default handler.
// Fails with the database's text, "Query returned no rows" for an unknown id,
// "Project folder not found" for an empty or NULL folder path, or the start
// failure's "{} (os error {})". A folder that no longer exists is not tested.
Result<void> open_project_folder(AppState& state, std::string project_id);

// Opens `file_path` in the viewer that locate_viewer finds; fails with
// "Fennick Viewer is not installed" when there is none, or the start failure.
Result<void> open_in_viewer(PathArg file_path);
// The same with the viewer looked for in `applications_folder`.
Result<void> open_in_viewer_from(const std::string& applications_folder, std::string file_path);

// Shows `path` in the file manager; fails only when nothing can be started.
Result<void> open_in_explorer(PathArg path);

// The viewer's path, or none; never fails.
std::optional<std::string> find_viewer();

// The body of an HTTP or HTTPS GET of `url` as text (see net/fetch.h).
Result<std::string> fetch_text(std::string url);

}  // namespace kelvane
