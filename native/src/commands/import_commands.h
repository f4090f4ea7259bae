// Single-file import into a model folder or a project folder.
#pragma once

#include <optional>
#include <string>

#include "commands/app_state.h"
#include "commands/path_arg.h"
#include "models/records.h"

namespace kelvane {

// Copies the file into a new model folder, thumbnails it and writes its row. An absent `name`
// becomes the file's stem and an absent `maker_category` the default.
Result<Model> import_model(AppState& state, PathArg file_path, std::optional<std::string> name,
                           std::optional<std::string> description,
                           std::optional<std::string> maker_category);
// The same, but into the project's folder. The model row and its project link are written in one
// transaction, and the returned model carries `project_id`.
Result<Model> import_file_to_project(AppState& state, std::string project_id, PathArg file_path,
                                     std::optional<std::string> name,
                                     std::optional<std::string> description,
                                     std::optional<std::string> maker_category);

}  // namespace kelvane
