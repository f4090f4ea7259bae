// Placeholder until this group is built: every command answers "not built yet".
#include "commands/thumbnail_commands.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<std::string> save_thumbnail(AppState&, std::string, std::string) { return not_built("save_thumbnail"); }
Result<std::string> import_cover_image(AppState&, std::string, std::string) { return not_built("import_cover_image"); }

}  // namespace kelvane
