// Placeholder until this group is built: every command answers "not built yet".
#include "commands/import_commands.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<Model> import_model(AppState&, std::string, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>) { return not_built("import_model"); }
Result<Model> import_file_to_project(AppState&, std::string, std::string, std::optional<std::string>, std::optional<std::string>, std::optional<std::string>) { return not_built("import_file_to_project"); }

}  // namespace kelvane
