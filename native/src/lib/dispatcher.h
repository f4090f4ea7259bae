// dispatch_command: the one handler through which the page reaches the
// program's own commands. It matches the name, reads the arguments by key in
// the command's order, runs the command and writes its answer as JSON.
// Called on the main thread, but for the commands of runs_on_own_thread;
// keeps no state between requests.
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

// True for a command that may wait on the network for seconds and takes none
// of the program's state (fetch_text): the shell runs it on a thread of its
// own, so that neither the window nor the commands sent after it wait for
// it. It goes through dispatch_command all the same, whose handler for it
// never touches the state it is handed.
bool runs_on_own_thread(std::string_view name);

// The names of every registered command, in table order.
std::span<const std::string_view> command_names();

// The rejection text for a name that is not a command.
std::string command_not_found(std::string_view name);

}  // namespace kelvane
