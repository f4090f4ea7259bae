// Commands that reach outside the vault: the viewer application, the file
// manager, project folders and the text fetch.
#pragma once

#include <optional>
#include <string>

#include "commands/app_state.h"

namespace kelvane {

Result<void> open_project_folder(AppState& state, std::string project_id);
Result<void> open_in_viewer(std::string file_path);
Result<void> open_in_explorer(std::string path);
std::optional<std::string> find_viewer();
Result<std::string> fetch_text(std::string url);

}  // namespace kelvane
