// Placeholder until this group is built: every command answers "not built yet".
#include "commands/tag_commands.h"

namespace kelvane {

namespace {
std::unexpected<std::string> not_built(const char* name) {
  return std::unexpected(std::string("not built yet: ") + name);
}
}  // namespace

Result<std::vector<Tag>> get_tags(AppState&) { return not_built("get_tags"); }
Result<Tag> create_tag(AppState&, std::string) { return not_built("create_tag"); }
Result<void> add_tag_to_model(AppState&, std::string, std::string) { return not_built("add_tag_to_model"); }
Result<void> remove_tag_from_model(AppState&, std::string, std::string) { return not_built("remove_tag_from_model"); }
Result<std::vector<Tag>> get_model_tags(AppState&, std::string) { return not_built("get_model_tags"); }
Result<void> set_model_tags(AppState&, std::string, std::vector<std::string>) { return not_built("set_model_tags"); }

}  // namespace kelvane
