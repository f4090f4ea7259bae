// The shell's implemented plugin operations: their exact set of names, each
// within the grant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/acl.h"
#include "shell/shell_internal.h"

namespace kelvane::shell {
namespace {

// Sorting makes the check independent of the order in which plugin_operation_names() yields its
// names. The match is exact, so adding or removing an operation means changing this list.
TEST(PluginsTest, ImplementsExactlyTheseGrantedOperations) {
  std::vector<std::string> names(plugin_operation_names().begin(), plugin_operation_names().end());
  std::sort(names.begin(), names.end());
  const std::vector<std::string> expected = {
      "plugin:app|identifier", "plugin:app|name",       "plugin:app|version", "plugin:dialog|open",
      "plugin:event|listen",   "plugin:event|unlisten", "plugin:shell|open",
  };
  EXPECT_EQ(names, expected);
  // Every implemented operation must also be in granted_operations(); a failure prints the missing
  // name.
  const auto granted = granted_operations();
  for (const std::string& name : names) {
    EXPECT_TRUE(std::find(granted.begin(), granted.end(), name) != granted.end()) << name;
  }
}

}  // namespace
}  // namespace kelvane::shell
