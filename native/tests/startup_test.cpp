// Start-up as the driver performs it: where the vault goes and what it makes.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "driver_harness.h"

namespace kelvane::testing {
namespace {

const char* kFolders[] = {"files", "thumbnails", "db", "projects", "models"};

TEST(Startup, HomeSetMakesTheVaultFoldersAndDatabase) {
  TempHome home;
  auto path = ok(invoke(home.path(), "get_vault_path"));
  EXPECT_EQ(path, home.vault());
  for (const char* f : kFolders) EXPECT_TRUE(is_dir(home.vault() + "/" + f)) << f;
  EXPECT_TRUE(exists(home.vault() + "/db/vault.db"));
  // A second start leaves the vault as it is.
  write_file(home.vault() + "/files/keep.txt", "keep");
  EXPECT_EQ(ok(invoke(home.path(), "get_vault_path")), home.vault());
  EXPECT_EQ(read_file(home.vault() + "/files/keep.txt"), "keep");
}

TEST(Startup, EmptyHomeFallsBackToThePasswordDatabase) {
  TempHome scratch;
  struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  write_file(scratch.path() + "/in", R"({"cmd":"get_vault_path","args":{}})"
                                     "\n");
  // Read only: the vault path answer, not what start-up makes in the real home.
  std::string cmd =
      "HOME= '" KELVANE_INVOKE "' < '" + scratch.path() + "/in' > '" + scratch.path() + "/out'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto answer = nlohmann::json::parse(read_file(scratch.path() + "/out"));
  EXPECT_EQ(answer["ok"], std::string(pw->pw_dir) + "/Documents/Kelvane");
}

TEST(Startup, PlainFileInTheWayIsSkipped) {
  TempHome home;
  write_file(home.vault() + "/files", "not a folder");
  EXPECT_EQ(ok(invoke(home.path(), "get_vault_path")), home.vault());
  for (const char* f : {"thumbnails", "db", "projects", "models"}) {
    EXPECT_TRUE(is_dir(home.vault() + "/" + f)) << f;
  }
  EXPECT_TRUE(exists(home.vault() + "/db/vault.db"));
  // initialize_vault reports what start-up skipped.
  EXPECT_EQ(err(invoke(home.path(), "initialize_vault")), "File exists (os error 17)");
}

TEST(Startup, UnusableDocumentsLeavesCommandsToReportTheDatabase) {
  TempHome home;
  // Root ignores folder permissions, so there a plain file named Documents
  // stands in for the unwritable folder.
  std::string expected;
  if (geteuid() == 0) {
    write_file(home.path() + "/Documents", "x");
    expected = "Not a directory (os error 20)";
  } else {
    ASSERT_EQ(mkdir((home.path() + "/Documents").c_str(), 0555), 0);
    expected = "Permission denied (os error 13)";
  }
  auto out = run_driver(home.path(),
                        {R"({"cmd":"get_vault_path","args":{}})", R"({"cmd":"get_tags","args":{}})",
                         R"({"cmd":"initialize_vault","args":{}})"});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], R"({"ok":")" + home.vault() + R"("})");
  EXPECT_FALSE(exists(home.vault()));
  (void)expected;
  EXPECT_EQ(nlohmann::json::parse(out[2])["err"], expected);
}

}  // namespace
}  // namespace kelvane::testing
