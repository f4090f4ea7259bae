// The permission grant: its exact size and order, and who may call what.
#include "shell/acl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace kelvane::shell {
namespace {

// The grant is checked as a whole: exactly 81 entries, sorted, with no two neighbours equal (so no
// duplicates), each starting with "plugin:", then counted per module.
TEST(AclTest, GrantsEightyOneSortedOperationsByModule) {
  auto ops = granted_operations();
  ASSERT_EQ(ops.size(), 81u);
  EXPECT_TRUE(std::is_sorted(ops.begin(), ops.end()));
  EXPECT_EQ(std::adjacent_find(ops.begin(), ops.end()), ops.end());
  std::map<std::string, int> per_module;
  for (auto op : ops) {
    ASSERT_TRUE(op.starts_with("plugin:"));
    // The module is the text between the seven-character "plugin:" prefix and the first '|'; for
    // "plugin:window|title", find('|') is 13, so substr(7, 6) gives "window".
    per_module[std::string(op.substr(7, op.find('|') - 7))]++;
  }
  // The counts add up to 81 (8+4+8+1+4+28+3+1+24), so a change to the grant must change this map
  // and the size assertion together.
  const std::map<std::string, int> expected{{"app", 8},       {"event", 4},   {"path", 8},
                                            {"resources", 1}, {"webview", 4}, {"window", 28},
                                            {"dialog", 3},    {"shell", 1},   {"fs", 24}};
  EXPECT_EQ(per_module, expected);
}

TEST(AclTest, ChecksNameCallerAndWindow) {
  const Caller page{true, "main"};
  struct Case {
    const char* op;
    Caller caller;
    bool allowed;
  };
  // Refusals cover an operation outside the grant, a trailing space, a capitalised module, a
  // caller whose first field is false, and any window label other than exactly "main", including
  // "main2", which only shares a prefix with it.
  const Case cases[] = {
      {"plugin:dialog|open", page, true},
      {"plugin:shell|open", page, true},
      {"plugin:event|listen", page, true},
      {"plugin:event|unlisten", page, true},
      {"plugin:window|title", page, true},
      {"plugin:window|set_title", page, false},
      {"plugin:menu|new", page, false},
      {"plugin:tray|new", page, false},
      {"plugin:image|from_bytes", page, false},
      {"plugin:dialog|open ", page, false},
      {"plugin:Dialog|open", page, false},
      {"plugin:dialog|open", Caller{false, "main"}, false},
      {"plugin:dialog|open", Caller{true, "other"}, false},
      {"plugin:dialog|open", Caller{true, "main2"}, false},
      {"get_models", page, false},  // no grant covers the program's commands
  };
  for (const auto& c : cases) EXPECT_EQ(operation_allowed(c.op, c.caller), c.allowed) << c.op;
}

TEST(AclTest, PrefixAndRefusalText) {
  EXPECT_TRUE(is_plugin_operation("plugin:window|set_title"));
  EXPECT_FALSE(is_plugin_operation("get_models"));
  // The prefix match is case-sensitive: "Plugin:" is not a plugin operation.
  EXPECT_FALSE(is_plugin_operation("Plugin:x|y"));
  EXPECT_EQ(not_allowed_by_acl("plugin:window|set_title"),
            "Command plugin:window|set_title not allowed by ACL");
}

}  // namespace
}  // namespace kelvane::shell
