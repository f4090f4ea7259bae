// Tags and their links to models.
#pragma once

#include <string>
#include <vector>

#include "commands/app_state.h"
#include "models/records.h"

namespace kelvane {

// Every tag, sorted by name.
Result<std::vector<Tag>> get_tags(AppState& state);
// A taken name returns the existing tag rather than an error.
Result<Tag> create_tag(AppState& state, std::string name);
Result<void> add_tag_to_model(AppState& state, std::string model_id, std::string tag_id);
Result<void> remove_tag_from_model(AppState& state, std::string model_id, std::string tag_id);
// Only the tags linked to this model, sorted by name.
Result<std::vector<Tag>> get_model_tags(AppState& state, std::string model_id);
// Replaces all of a model's tag links in one transaction.
Result<void> set_model_tags(AppState& state, std::string model_id,
                            std::vector<std::string> tag_ids);

}  // namespace kelvane
