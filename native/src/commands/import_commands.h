// Single-file import into a model folder or a project folder.
#pragma once

#include <optional>
#include <string>

#include "commands/app_state.h"
#include "models/records.h"

namespace kelvane {

Result<Model> import_model(AppState& state, std::string file_path, std::optional<std::string> name,
                           std::optional<std::string> description,
                           std::optional<std::string> maker_category);
Result<Model> import_file_to_project(AppState& state, std::string project_id, std::string file_path,
                                     std::optional<std::string> name,
                                     std::optional<std::string> description,
                                     std::optional<std::string> maker_category);

}  // namespace kelvane
