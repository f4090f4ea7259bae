// Reading one command argument from the request by its key, with the
// rejection reasons the page sees. Handlers never see JSON.
#pragma once

#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/dispatcher.h"

namespace kelvane::args {

// How a present JSON value is described in a reason: "unit value",
// "boolean `true`", "integer `5`", "floating point `2.5`", "string \"x\"",
// "sequence" or "map".
std::string describe(const nlohmann::json& value);

// Reads `key` as the kind T (std::string, std::optional<std::string>,
// int64_t or std::vector<std::string>). On failure returns the reason.
template <typename T>
std::expected<T, std::string> read(const CommandArgs& args, std::string_view command,
                                   std::string_view key);

}  // namespace kelvane::args
