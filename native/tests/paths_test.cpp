/*
 * Tests for the path helpers: utf8_lossy swaps each invalid byte run for one replacement sequence,
 * and first_invalid_utf8 gives the offset where the first such run starts. create_dir_all builds
 * nested folders and turns OS failures into text with the error number, and join_path puts exactly
 * one slash between its parts.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace kelvane {
namespace {

// Valid text, including multibyte sequences, passes through unchanged. In the last offset check
// the first two bytes are the same valid pair as in the second case, so the invalid run starts at
// offset 2.
TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"plain/path", "plain/path"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD"},                              // truncated 3-byte sequence
      {"\xE2\x82x", "\xEF\xBF\xBDx"},                            // broken inside
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong
      {"\xF0\x9F\x90\x89", "\xF0\x9F\x90\x89"},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
  EXPECT_EQ(first_invalid_utf8("ok"), std::nullopt);
  EXPECT_EQ(first_invalid_utf8("ab\xFF"), 2u);
  EXPECT_EQ(first_invalid_utf8("\xC3\xA9\xC3"), 2u);
}

TEST(CreateDirAll, MakesParentsAcceptsExistingAndReportsOsErrors) {
  // The folder name carries the process id so that concurrent runs do not share it, and any
  // leftover is removed first.
  auto root =
      std::filesystem::temp_directory_path() / ("kelvane-paths-" + std::to_string(getpid()));
  std::filesystem::remove_all(root);
  std::string deep = (root / "a/b/c").string();
  ASSERT_TRUE(create_dir_all(deep));
  EXPECT_TRUE(std::filesystem::is_directory(deep));
  EXPECT_TRUE(create_dir_all(deep));  // existing counts as created
  std::ofstream((root / "file").string()) << "x";
  // A path that already exists as a file fails, and a path through that file fails with a
  // different error.
  auto r = create_dir_all((root / "file").string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "File exists (os error 17)");
  r = create_dir_all((root / "file/sub").string());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Not a directory (os error 20)");
  std::filesystem::remove_all(root);
}

// The slash is added only when the base does not already end in one.
TEST(JoinPath, AddsOneSlash) {
  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  EXPECT_EQ(join_path(".", "Kelvane"), "./Kelvane");
}

}  // namespace
}  // namespace kelvane
