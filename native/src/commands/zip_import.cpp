// Placeholder until this group is built: every command answers "not built yet".
#include "commands/zip_import.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<std::vector<Model>> extract_zip_to_project(AppState&, std::string, std::string) { return not_built("extract_zip_to_project"); }

}  // namespace kelvane
