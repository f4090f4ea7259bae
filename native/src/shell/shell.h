// The desktop shell: the window "main" with its web view, the three URL
// schemes, the page bridge, the permission check and the plugin operations.
// This interface carries no GTK types; only the shell's sources include GTK.
// Everything runs on the main thread, but for the commands that wait on the
// network (runs_on_own_thread), whose requests are finished from it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/app_state.h"
#include "lib/dispatcher.h"
#include "shell/app_context.h"

namespace kelvane::shell {

// The handler of the program's own command requests.
using CommandHandler =
    std::function<std::optional<CommandAnswer>(AppState&, std::string_view, const CommandArgs&)>;

struct RunOptions {
  bool automation = false;  // let a WebDriver session drive the window
  // The page's alerts and confirmations as the shell's own dialogs. A
  // WebDriver session answers prompts through its alert commands, which only
  // see WebKit's own dialogs, so automation turns this off unless asked.
  bool native_dialogs = true;
  // The identifier under which the window answers a second launch on its
  // vault (instance_identifier); empty: none.
  std::string instance_id;
};

class Builder {
 public:
  Builder& manage(std::unique_ptr<AppState> state);
  Builder& invoke_handler(CommandHandler handler);

  // Opens the window and runs the event loop until the last window closes.
  // On success returns the exit status (0). On failure (no display, the
  // window cannot be made) returns the error text before any window exists.
  Result<int> run(AppContext context, const RunOptions& options);

 private:
  std::unique_ptr<AppState> state_;
  CommandHandler handler_;
};

// True when `argv` asks for automation and this build allows it.
bool automation_requested(int argc, char** argv);

// The options `argv` asks for: automation, and with it "--native-dialogs"
// for the shell's own dialogs (test builds only).
RunOptions requested_options(int argc, char** argv);

// The session-bus identifier of the application on `vault`: the application
// identifier followed by a part derived from the vault's real path, so that
// instances on different vaults stay apart on one bus.
std::string instance_identifier(std::string_view application_id, const std::string& vault);

// Asks the instance registered as `instance_id` to present its window. True
// when it answered; false when none is reachable (not registered yet, gone,
// or no session bus). Waits at most a few seconds.
bool present_running_instance(const std::string& instance_id);

// Shows `message` in a native error dialog with a Close button and returns
// once the user has closed it. Does nothing when no display can be opened
// (the caller has written the message to standard error already).
void show_fatal_message(const std::string& message);

}  // namespace kelvane::shell
