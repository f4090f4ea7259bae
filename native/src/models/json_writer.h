// Compact JSON text of the records and of the commands' plain answers.
// Every key is written in declaration order; an absent value is null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/records.h"

namespace kelvane {

// Appends `text` as a JSON string: quote, backslash and control characters
// escaped (short forms where they exist, else \u00xx in lower-case hex);
// everything else, UTF-8 included, unchanged.
void append_json_string(std::string& out, std::string_view text);

// Appends the model's JSON object to `out`.
void append_json(std::string& out, const Model& model);

// A list of models already written as a JSON array (see db::read_list_json).
struct ModelListJson {
  std::string json;
};

std::string to_json(const Model& model);
std::string to_json(ModelListJson list);
std::string to_json(const Project& project);
std::string to_json(const Tag& tag);
std::string to_json(const VaultStats& stats);
std::string to_json(std::string_view text);
std::string to_json(const std::optional<std::string>& text);
std::string to_json(const std::vector<Model>& models);
std::string to_json(const std::vector<Project>& projects);
std::string to_json(const std::vector<Tag>& tags);

}  // namespace kelvane
