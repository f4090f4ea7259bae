// dispatch_command: the one handler through which the page reaches the
// program's own commands. It matches the name, reads the arguments by key in
// the command's order, runs the command and writes its answer as JSON.
// Called on the main thread only; keeps no state between requests.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "commands/app_state.h"

namespace kelvane {

// A command request's arguments: a JSON value, or a raw byte payload.
struct CommandArgs {
  const nlohmann::json* value = nullptr;  // null when the payload is bytes
  bool bytes_payload = false;
};

// The answer to a handled request: `json` is the compact JSON text of the
// value when `ok`, else of the rejection (always a JSON string).
struct CommandAnswer {
  bool ok = false;
  std::string json;
};

// Runs the command `name` with `args`. Returns nothing when the name is not
// one of the program's commands (the caller rejects it with
// "Command {} not found"). Never throws.
std::optional<CommandAnswer> dispatch_command(AppState& state, std::string_view name,
                                              const CommandArgs& args);

// The names of every registered command, in table order.
std::span<const std::string_view> command_names();

// The rejection text for a name that is not a command.
std::string command_not_found(std::string_view name);

}  // namespace kelvane
