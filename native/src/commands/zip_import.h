// Unpacking a ZIP archive into a project.
#pragma once

#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/path_arg.h"
#include "models/records.h"

namespace kelvane {

Result<std::vector<Model>> extract_zip_to_project(AppState& state, std::string project_id,
                                                  PathArg zip_path);

}  // namespace kelvane
