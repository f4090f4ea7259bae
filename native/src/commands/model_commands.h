// Listing, reading, editing, deleting and counting models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "models/json_writer.h"
#include "models/records.h"

namespace kelvane {

using OptText = std::optional<std::string>;

// Lists models newest first, each with one of its project links. Every given filter must hold, and
// an absent one is ignored.
Result<ModelListJson> get_models(AppState& state, OptText category, OptText extension,
                                 OptText project_id, OptText tag_id, OptText search,
                                 OptText maker_category);
Result<Model> get_model(AppState& state, std::string id);
// Rewrites name, description and maker_category and stamps updated_at, then answers with the row
// as read back.
Result<Model> update_model(AppState& state, std::string id, std::string name, OptText description,
                           OptText maker_category);
// Deletes the row (its link rows go through cascades), then its stored files.
Result<void> delete_model(AppState& state, std::string id);
Result<ModelListJson> get_recent_models(AppState& state, int64_t limit);
Result<ModelListJson> get_project_models(AppState& state, std::string project_id);
// The model and project totals and per-category counts; a count that fails reads 0.
Result<VaultStats> get_stats(AppState& state);

}  // namespace kelvane
