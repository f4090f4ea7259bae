// Placeholder until this group is built: every command answers "not built yet".
#include "commands/model_commands.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<std::vector<Model>> get_models(AppState&, OptText, OptText, OptText, OptText, OptText, OptText) { return not_built("get_models"); }
Result<Model> get_model(AppState&, std::string) { return not_built("get_model"); }
Result<Model> update_model(AppState&, std::string, std::string, OptText, OptText) { return not_built("update_model"); }
Result<void> delete_model(AppState&, std::string) { return not_built("delete_model"); }
Result<std::vector<Model>> get_recent_models(AppState&, int64_t) { return not_built("get_recent_models"); }
Result<std::vector<Model>> get_project_models(AppState&, std::string) { return not_built("get_project_models"); }
Result<VaultStats> get_stats(AppState&) { return not_built("get_stats"); }

}  // namespace kelvane
