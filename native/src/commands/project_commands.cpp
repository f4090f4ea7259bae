// Placeholder until this group is built: every command answers "not built yet".
#include "commands/project_commands.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<Project> create_project(AppState&, std::string) { return not_built("create_project"); }
Result<std::vector<Project>> get_projects(AppState&) { return not_built("get_projects"); }
Result<Project> get_project(AppState&, std::string) { return not_built("get_project"); }
Result<Project> update_project(AppState&, std::string, std::string) { return not_built("update_project"); }
Result<void> delete_project(AppState&, std::string) { return not_built("delete_project"); }
Result<void> add_model_to_project(AppState&, std::string, std::string) { return not_built("add_model_to_project"); }
Result<void> remove_model_from_project(AppState&, std::string, std::string) { return not_built("remove_model_from_project"); }
Result<std::string> get_project_notes(AppState&, std::string) { return not_built("get_project_notes"); }
Result<void> set_project_notes(AppState&, std::string, std::string) { return not_built("set_project_notes"); }

}  // namespace kelvane
