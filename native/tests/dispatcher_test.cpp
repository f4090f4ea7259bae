// The dispatcher's matching and argument rejections, through the driver so
// the driver's line protocol is exercised as well.
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver_harness.h"

namespace kelvane::testing {
namespace {

// The registered names must equal this list exactly, so adding, renaming or removing a command
// fails here until the list changes too; sorting first takes registration order out of the
// comparison.
TEST(Dispatcher, RegistersExactlyTheCommandSet) {
  std::vector<std::string> names(command_names().begin(), command_names().end());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"add_model_to_project",
                                       "add_tag_to_model",
                                       "create_project",
                                       "create_tag",
                                       "delete_model",
                                       "delete_project",
                                       "extract_zip_to_project",
                                       "fetch_text",
                                       "find_viewer",
                                       "get_model",
                                       "get_model_tags",
                                       "get_models",
                                       "get_project",
                                       "get_project_models",
                                       "get_project_notes",
                                       "get_projects",
                                       "get_recent_models",
                                       "get_stats",
                                       "get_tags",
                                       "get_vault_path",
                                       "import_cover_image",
                                       "import_file_to_project",
                                       "import_model",
                                       "initialize_vault",
                                       "open_in_explorer",
                                       "open_in_viewer",
                                       "open_project_folder",
                                       "remove_model_from_project",
                                       "remove_tag_from_model",
                                       "save_thumbnail",
                                       "set_model_tags",
                                       "set_project_notes",
                                       "update_model",
                                       "update_project"};
  EXPECT_EQ(names, expected);
}

// Command lookup is exact and case-sensitive. A different case, a trailing space, a missing letter
// or a plugin-style name each get "Command <name> not found", with the name echoed as sent,
// trailing space included. Argument errors name the camelCase key and the command. A snake_case
// key, or an array in place of the argument object, counts as the key missing. A value of the
// wrong type is described by its JSON kind: null as "unit value", an object as "map". A number
// beyond the i64 range is an "invalid value", and strings in the message keep their escapes.
TEST(Dispatcher, RejectionsThroughTheDriver) {
  // TempHome supplies the home folder passed to the driver, and the vault path expected from
  // get_vault_path is read back from it.
  TempHome home;
  struct Case {
    std::string request;
    std::string answer;
  } cases[] = {
      {R"({"cmd":"Get_tags","args":{}})", R"({"err":"Command Get_tags not found"})"},
      {R"({"cmd":"get_tags ","args":{}})", R"({"err":"Command get_tags  not found"})"},
      {R"({"cmd":"get_tag","args":{}})", R"({"err":"Command get_tag not found"})"},
      {R"({"cmd":"plugin:window|set_title","args":{}})",
       R"({"err":"Command plugin:window|set_title not found"})"},
      {R"({"cmd":"get_project_models","args":{}})",
       R"({"err":"invalid args `projectId` for command `get_project_models`: command get_project_models missing required key projectId"})"},
      {R"({"cmd":"get_project_models","args":{"project_id":"x"}})",
       R"({"err":"invalid args `projectId` for command `get_project_models`: command get_project_models missing required key projectId"})"},
      {R"({"cmd":"get_project_models","args":[1]})",
       R"({"err":"invalid args `projectId` for command `get_project_models`: command get_project_models missing required key projectId"})"},
      {R"({"cmd":"create_project","args":{"name":5}})",
       R"({"err":"invalid args `name` for command `create_project`: invalid type: integer `5`, expected a string"})"},
      {R"({"cmd":"create_project","args":{"name":null}})",
       R"({"err":"invalid args `name` for command `create_project`: invalid type: unit value, expected a string"})"},
      {R"({"cmd":"create_project","args":{"name":true}})",
       R"({"err":"invalid args `name` for command `create_project`: invalid type: boolean `true`, expected a string"})"},
      {R"({"cmd":"create_project","args":{"name":{}}})",
       R"({"err":"invalid args `name` for command `create_project`: invalid type: map, expected a string"})"},
      {R"({"cmd":"import_model","args":{"filePath":"/x","name":7}})",
       R"({"err":"invalid args `name` for command `import_model`: invalid type: integer `7`, expected a string"})"},
      {R"({"cmd":"update_model","args":{"id":1,"name":2}})",
       R"({"err":"invalid args `id` for command `update_model`: invalid type: integer `1`, expected a string"})"},
      {R"({"cmd":"get_recent_models","args":{"limit":2.5}})",
       R"({"err":"invalid args `limit` for command `get_recent_models`: invalid type: floating point `2.5`, expected i64"})"},
      {R"({"cmd":"get_recent_models","args":{"limit":"10"}})",
       R"({"err":"invalid args `limit` for command `get_recent_models`: invalid type: string \"10\", expected i64"})"},
      {R"({"cmd":"get_recent_models","args":{"limit":"a\"b\\c"}})",
       R"({"err":"invalid args `limit` for command `get_recent_models`: invalid type: string \"a\\\"b\\\\c\", expected i64"})"},
      {R"({"cmd":"get_recent_models","args":{"limit":9223372036854775808}})",
       R"({"err":"invalid args `limit` for command `get_recent_models`: invalid value: integer `9223372036854775808`, expected i64"})"},
      {R"({"cmd":"get_recent_models","args":{"limit":-3.0}})",
       R"({"err":"invalid args `limit` for command `get_recent_models`: invalid type: floating point `-3.0`, expected i64"})"},
      {R"({"cmd":"set_model_tags","args":{"modelId":"m","tagIds":{}}})",
       R"({"err":"invalid args `tagIds` for command `set_model_tags`: invalid type: map, expected a sequence"})"},
      {R"({"cmd":"set_model_tags","args":{"modelId":"m","tagIds":["a",3]}})",
       R"({"err":"invalid args `tagIds` for command `set_model_tags`: invalid type: integer `3`, expected a string"})"},
      {R"({"cmd":"set_model_tags","args":{"modelId":"m","tagIds":"a"}})",
       R"({"err":"invalid args `tagIds` for command `set_model_tags`: invalid type: string \"a\", expected a sequence"})"},
      {R"({"cmd":"open_in_explorer","payload":"bytes"})",
       R"({"err":"invalid args `path` for command `open_in_explorer`: command open_in_explorer expected a value for key path but the IPC call used a bytes payload"})"},
      {R"({"cmd":"get_models","payload":"bytes"})",
       R"({"err":"invalid args `category` for command `get_models`: command get_models expected a value for key category but the IPC call used a bytes payload"})"},
      {R"({"cmd":"get_vault_path","payload":"bytes"})", R"({"ok":")" + home.vault() + R"("})"},
      {R"({"cmd":"get_vault_path","args":[1,2]})", R"({"ok":")" + home.vault() + R"("})"},
      {R"({"cmd":"initialize_vault","args":"x"})", R"({"ok":null})"},
      {R"({"cmd":"find_viewer","payload":"bytes"})", R"({"ok":null})"},
  };
  // All requests go to one driver run, one request per line. The last four cases show that
  // get_vault_path, initialize_vault and find_viewer still answer normally under a bytes payload
  // or args that aren't an object.
  std::vector<std::string> lines;
  for (const auto& c : cases) lines.push_back(c.request);
  auto out = run_driver(home.path(), lines);
  // Exactly one answer per request; a missing or extra line would shift every comparison after it.
  ASSERT_EQ(out.size(), std::size(cases));
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], cases[i].answer) << cases[i].request;
}

// Text that isn't JSON, JSON that isn't an object, a request without cmd and a text payload each
// get an err answer, and the driver keeps reading. The empty line gets no answer, so six lines
// sent give five back.
TEST(Driver, BadLinesGetAClearErrorAndTheDriverGoesOn) {
  TempHome home;
  auto out = run_driver(home.path(),
                        {"not json", "[1]", R"({"args":{}})", R"({"cmd":"x","payload":"text"})", "",
                         R"({"cmd":"get_vault_path"})"});
  ASSERT_EQ(out.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    // Only that a non-empty err text is present is checked here, not its wording.
    auto j = nlohmann::json::parse(out[i]);
    ASSERT_TRUE(j.contains("err")) << out[i];
    EXPECT_FALSE(j["err"].get<std::string>().empty());
  }
  // The last, valid request still succeeds after four bad lines, so those errors didn't stop the
  // driver.
  EXPECT_EQ(out[4], R"({"ok":")" + home.vault() + R"("})");
}

}  // namespace
}  // namespace kelvane::testing
