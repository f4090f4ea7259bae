/*
 * Maps each command name to a handler that reads the command's arguments by key, calls the
 * command, and turns its result into an answer: a success flag plus JSON text. bind builds a
 * handler from a function pointer and a key list. read_and_call decodes the arguments through the
 * argument binder and applies them, and answer encodes the return value. dispatch_command searches
 * the table by name; it returns none for an unknown name and turns any exception that escapes a
 * command into a rejection.
 */
#include "lib/dispatcher.h"

#include <array>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "commands/external_commands.h"
#include "commands/import_commands.h"
#include "commands/model_commands.h"
#include "commands/project_commands.h"
#include "commands/tag_commands.h"
#include "commands/thumbnail_commands.h"
#include "commands/vault_commands.h"
#include "commands/zip_import.h"
#include "lib/arg_reader.h"
#include "models/json_writer.h"

namespace kelvane {

namespace {

// A rejection carries its reason encoded as a JSON string, so the page receives quoted text rather
// than bare words.
CommandAnswer reject(std::string_view text) { return {false, to_json(text)}; }

// A command's return value as an answer.
template <typename T>
CommandAnswer answer(Result<T> result) {
  if (!result) return reject(result.error());
  if constexpr (std::is_void_v<T>) {
    return {true, "null"};
  } else if constexpr (std::is_same_v<T, ModelListJson>) {
    return {true, std::move(result->json)};  // tens of megabytes for a large library
  } else if constexpr (std::is_same_v<T, std::string>) {
    return {true, to_json(std::string_view(*result))};
  } else {
    return {true, to_json(*result)};
  }
}
// These overloads serve commands that return text directly rather than a Result, so their answers
// always report success.
CommandAnswer answer(const std::string& text) { return {true, to_json(std::string_view(text))}; }
CommandAnswer answer(const std::optional<std::string>& text) { return {true, to_json(text)}; }

using Handler = std::function<CommandAnswer(AppState&, const CommandArgs&)>;

struct Command {
  std::string_view name;
  Handler handler;
};

// Reads the arguments in order, then calls `call` with the decoded values;
// the binder's failure text is the rejection.
template <typename... Args, typename Call>
CommandAnswer read_and_call(std::string_view name,
                            const std::array<std::string_view, sizeof...(Args)>& keys,
                            const CommandArgs& args, Call&& call) {
  // read_all stops at the first bad key, and its failure text already names the key and the
  // command, so it is passed on unchanged.
  auto values = args::read_all<Args...>(args, name, keys);
  if (!values) return reject(values.error());
  return answer(std::apply(std::forward<Call>(call), std::move(*values)));
}

// The key array's length is tied to the function's parameter count, so a table row with more keys
// than parameters fails to compile. std::decay_t strips references and const, so a const
// std::string& parameter is decoded into a std::string and moved in.
template <typename R, typename... Args>
Command bind(std::string_view name, R (*fn)(AppState&, Args...),
             std::array<std::string_view, sizeof...(Args)> keys) {
  // name, fn and keys are captured by value. In the table, name views a string literal, so it
  // stays valid for as long as the handler exists.
  return {name, [name, fn, keys](AppState& state, const CommandArgs& args) {
            return read_and_call<std::decay_t<Args>...>(
                name, keys, args, [&](auto&&... v) { return fn(state, std::move(v)...); });
          }};
}

// Commands that don't take the shared state.
template <typename R, typename... Args>
Command bind(std::string_view name, R (*fn)(Args...),
             std::array<std::string_view, sizeof...(Args)> keys) {
  // The shared state is ignored here. When a function's first parameter is AppState&, partial
  // ordering prefers the overload above.
  return {name, [name, fn, keys](AppState&, const CommandArgs& args) {
            return read_and_call<std::decay_t<Args>...>(
                name, keys, args, [&](auto&&... v) { return fn(std::move(v)...); });
          }};
}

// A key's position in its row, not its name, decides which parameter it fills, so the keys must
// follow the function's parameter order.
const std::vector<Command>& command_table() {
  // Never destroyed: a command still running on a thread of its own (see
  // runs_on_own_thread) when the program exits may still be using it.
  static const std::vector<Command>& table = *new std::vector<Command>{
      bind("get_vault_path", &get_vault_path, {}),
      bind("initialize_vault", &initialize_vault, {}),
      bind("import_model", &import_model, {"filePath", "name", "description", "makerCategory"}),
      bind("import_file_to_project", &import_file_to_project,
           {"projectId", "filePath", "name", "description", "makerCategory"}),
      bind("extract_zip_to_project", &extract_zip_to_project, {"projectId", "zipPath"}),
      bind("get_models", &get_models,
           {"category", "extension", "projectId", "tagId", "search", "makerCategory"}),
      bind("get_model", &get_model, {"id"}),
      bind("update_model", &update_model, {"id", "name", "description", "makerCategory"}),
      bind("delete_model", &delete_model, {"id"}),
      bind("get_recent_models", &get_recent_models, {"limit"}),
      bind("get_project_models", &get_project_models, {"projectId"}),
      bind("get_stats", &get_stats, {}),
      bind("create_project", &create_project, {"name"}),
      bind("get_projects", &get_projects, {}),
      bind("get_project", &get_project, {"id"}),
      bind("update_project", &update_project, {"id", "name"}),
      bind("delete_project", &delete_project, {"id"}),
      bind("add_model_to_project", &add_model_to_project, {"projectId", "modelId"}),
      bind("remove_model_from_project", &remove_model_from_project, {"projectId", "modelId"}),
      bind("get_project_notes", &get_project_notes, {"projectId"}),
      bind("set_project_notes", &set_project_notes, {"projectId", "notes"}),
      bind("get_tags", &get_tags, {}),
      bind("create_tag", &create_tag, {"name"}),
      bind("add_tag_to_model", &add_tag_to_model, {"modelId", "tagId"}),
      bind("remove_tag_from_model", &remove_tag_from_model, {"modelId", "tagId"}),
      bind("get_model_tags", &get_model_tags, {"modelId"}),
      bind("set_model_tags", &set_model_tags, {"modelId", "tagIds"}),
      bind("save_thumbnail", &save_thumbnail, {"modelId", "base64Data"}),
      bind("import_cover_image", &import_cover_image, {"modelId", "imagePath"}),
      bind("open_project_folder", &open_project_folder, {"projectId"}),
      bind("open_in_viewer", &open_in_viewer, {"filePath"}),
      bind("open_in_explorer", &open_in_explorer, {"path"}),
      bind("find_viewer", &find_viewer, {}),
      bind("fetch_text", &fetch_text, {"url"}),
  };
  return table;
}

}  // namespace

std::span<const std::string_view> command_names() {
  // Built once, on first call, in table order.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const auto& c : command_table()) out.push_back(c.name);
    return out;
  }();
  return names;
}

// Only fetch_text gets true; every other name gives false, unknown names included.
bool runs_on_own_thread(std::string_view name) { return name == "fetch_text"; }

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

std::optional<CommandAnswer> dispatch_command(AppState& state, std::string_view name,
                                              const CommandArgs& args) {
  // A linear scan where the first row with the name wins. Falling through to none means there is
  // no such command, which command_not_found can word; a rejection instead means the command or
  // its argument reading failed.
  for (const auto& command : command_table()) {
    if (command.name != name) continue;
    // A fault escaping a command would end the process; as a last resort it
    // becomes the command's error text.
    try {
      return command.handler(state, args);
    } catch (const std::exception& e) {
      return reject(std::string("internal error: ") + e.what());
    } catch (...) {
      return reject("internal error");
    }
  }
  return std::nullopt;
}

}  // namespace kelvane
