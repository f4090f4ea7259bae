// Placeholder until this group is built: every command answers "not built yet".
#include "commands/external_commands.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<void> open_project_folder(AppState&, std::string) { return not_built("open_project_folder"); }
Result<void> open_in_viewer(std::string) { return not_built("open_in_viewer"); }
Result<void> open_in_explorer(std::string) { return not_built("open_in_explorer"); }
Result<std::string> fetch_text(std::string) { return not_built("fetch_text"); }
std::optional<std::string> find_viewer() { return std::nullopt; }

}  // namespace kelvane
