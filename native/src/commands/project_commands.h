// Projects: their rows, folders, model links and notes.
#pragma once

#include <string>
#include <vector>

#include "commands/app_state.h"
#include "models/records.h"

namespace kelvane {

// Each command takes the shared AppState and returns a Result that holds either its value or an
// error.
Result<Project> create_project(AppState& state, std::string name);
Result<std::vector<Project>> get_projects(AppState& state);
Result<Project> get_project(AppState& state, std::string id);
Result<Project> update_project(AppState& state, std::string id, std::string name);
// On success delete_project returns no value, so a caller can learn only whether it failed.
Result<void> delete_project(AppState& state, std::string id);
// The link is given only by the two ids; neither the project nor the model is passed as a record.
Result<void> add_model_to_project(AppState& state, std::string project_id, std::string model_id);
Result<void> remove_model_from_project(AppState& state, std::string project_id,
                                       std::string model_id);
// Notes are read and written as one whole string per project, not in parts.
Result<std::string> get_project_notes(AppState& state, std::string project_id);
Result<void> set_project_notes(AppState& state, std::string project_id, std::string notes);

}  // namespace kelvane
