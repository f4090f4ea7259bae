// Thumbnails rendered by the page and cover pictures picked by the user.
#pragma once

#include <string>

#include "commands/app_state.h"
#include "commands/path_arg.h"

namespace kelvane {

Result<std::string> save_thumbnail(AppState& state, std::string model_id, std::string base64_data);
Result<std::string> import_cover_image(AppState& state, std::string model_id, PathArg image_path);

}  // namespace kelvane
