// The viewer lookup and the opening commands: the lookup against a temporary
// applications folder, the commands through the driver with fake openers on
// its PATH.
#include "commands/external_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "db/database.h"
#include "db/row_readers.h"
#include "driver_harness.h"
#include "fake_program.h"

namespace kelvane {
namespace {

using testing::Environment;
using testing::err;
using testing::invoke;
using testing::ok;
using testing::recorded_arguments;
using testing::TempHome;
using testing::write_fake_program;
using testing::write_fake_xdg_mime;

// These are the two bundle names the lookup tries. The cases below show the first one wins
// whenever it counts.
constexpr const char* kFennick = "Fennick Viewer.app";
constexpr const char* kDorvik = "Dorvik Maker.app";

TEST(LocateViewer, FirstExistingCandidateWins) {
  // Each Kind describes how one bundle path is laid out before the lookup runs.
  enum Kind { kNone, kFolder, kFile, kLinkToFolder, kBrokenLink };
  struct Case {
    const char* name;
    Kind fennick;
    Kind dorvik;
    const char* found;  // bundle name, or nullptr for none
  } cases[] = {
      {"both installed", kFolder, kFolder, kFennick},
      {"only the second", kNone, kFolder, kDorvik},
      {"neither", kNone, kNone, nullptr},
      {"a plain file counts", kFile, kNone, kFennick},
      {"a link to an existing folder counts", kLinkToFolder, kFolder, kFennick},
      {"a broken link does not count", kBrokenLink, kFolder, kDorvik},
      {"only broken links", kBrokenLink, kBrokenLink, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for every case stands in for the applications folder, so no case sees
    // another's bundles.
    TempHome apps;
    auto make = [&](const char* bundle, Kind kind) {
      std::string path = apps.path() + "/" + bundle;
      switch (kind) {
        case kNone: break;
        case kFolder: std::filesystem::create_directory(path); break;
        // An empty ordinary file at the bundle name shows the lookup does not require a folder.
        case kFile: testing::write_file(path, ""); break;
        case kLinkToFolder:
          // The target is created first so that the link resolves.
          std::filesystem::create_directory(apps.path() + "/real");
          std::filesystem::create_directory_symlink(apps.path() + "/real", path);
          break;
        // The target "gone" is never created. Since the broken case expects the second bundle, the
        // lookup must follow links rather than test the name alone.
        case kBrokenLink: std::filesystem::create_symlink(apps.path() + "/gone", path); break;
      }
    };
    make(kFennick, c.fennick);
    make(kDorvik, c.dorvik);
    // The result is the full path, applications folder plus "/" plus bundle name, or nullopt.
    auto found = locate_viewer(apps.path());
    if (c.found) {
      EXPECT_EQ(found, apps.path() + "/" + c.found);
    } else {
      EXPECT_EQ(found, std::nullopt);
    }
  }
}

TEST(LocateViewer, DefaultFolderIsApplications) {
  std::error_code ec;
  // The real folder is checked first, because an installed bundle would make the default lookup
  // succeed.
  bool any = std::filesystem::exists("/Applications/Fennick Viewer.app", ec) ||
             std::filesystem::exists("/Applications/Dorvik Maker.app", ec);
  if (any) GTEST_SKIP() << "a viewer is installed in /Applications on this machine";
  EXPECT_EQ(locate_viewer(), std::nullopt);
  TempHome home;
  // With nothing found, find_viewer answers null while open_in_viewer answers with an error text.
  EXPECT_EQ(ok(invoke(home.path(), "find_viewer")), nullptr);
  EXPECT_EQ(err(invoke(home.path(), "open_in_viewer", {{"filePath", "/x.stl"}})),
            "Fennick Viewer is not installed");
}

TEST(OpenInViewer, RunsTheViewerWithTheFileUnchanged) {
  struct Case {
    const char* name;
    bool fennick;
    bool dorvik;
    const char* used;
  } cases[] = {
      {"both", true, true, kFennick},
      {"second only", false, true, kDorvik},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome apps;
    // The fake script is written at the bundle path itself, so running that path runs the script.
    // Each bundle records to its own file.
    if (c.fennick) write_fake_program(apps.path() + "/" + kFennick, apps.path() + "/fennick.args");
    if (c.dorvik) write_fake_program(apps.path() + "/" + kDorvik, apps.path() + "/dorvik.args");
    // The spaces, double quote and single quote show the path arrives as one argument, byte for
    // byte.
    const std::string file = "/no such/model \"v2\" it's.stl";
    // An ASSERT inside the loop ends the whole test, not just this case.
    ASSERT_TRUE(open_in_viewer_from(apps.path(), file).has_value());
    // Comparing the pointers works because c.used is set from these same constants.
    std::string record = apps.path() + (c.used == kFennick ? "/fennick.args" : "/dorvik.args");
    EXPECT_EQ(recorded_arguments(record), std::vector<std::string>{file});
  }
}

TEST(OpenInViewer, Failures) {
  TempHome apps;
  auto none = open_in_viewer_from(apps.path(), "/x.stl");
  ASSERT_FALSE(none.has_value());
  EXPECT_EQ(none.error(), "Fennick Viewer is not installed");
  // A bundle folder can't be run as a program; that is a start failure.
  std::filesystem::create_directory(apps.path() + "/" + kFennick);
  auto folder = open_in_viewer_from(apps.path(), "/x.stl");
  ASSERT_FALSE(folder.has_value());
  // This is the errno text for executing a directory, formatted with its number.
  EXPECT_EQ(folder.error(), "Permission denied (os error 13)");
}

// The driver with a PATH holding only fake programs and no session bus.
class OpeningCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(bin());
    // Runs once with the ordinary environment, before any fake opener exists. add_project depends
    // on the database found afterwards at vault/db/vault.db.
    ok(invoke(home_.path(), "get_vault_path"));
  }
  std::string bin() const { return home_.path() + "/bin"; }
  std::string record() const { return home_.path() + "/xdg-open.args"; }
  Environment env() const {
    // PATH holds only bin(), so any program the driver looks up by name can only be one of the
    // fakes written there.
    return {{"PATH", bin()}, {"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", ""}};
  }
  // An empty string and nullopt are stored as separate projects, and ProjectFolder gives both the
  // same answer.
  void add_project(const std::string& id, const std::optional<std::string>& folder) {
    auto db = db::Database::open(home_.vault() + "/db/vault.db");
    ASSERT_TRUE(db.has_value()) << db.error();
    auto inserted =
        db::execute(*db,
                    "INSERT INTO projects (id, name, created_at, folder_path) "
                    "VALUES (?1, ?2, ?3, ?4)",
                    id, std::string("P"), std::string("2026-01-01T00:00:00+00:00"), folder);
    ASSERT_TRUE(inserted.has_value()) << inserted.error();
  }

  TempHome home_;
};

TEST_F(OpeningCommandsTest, ExplorerRevealsThroughTheParentFolderAndReturnsAtOnce) {
  // The opener can't finish before the gate opens, which is after the answer.
  const std::string gate = home_.path() + "/go";
  // Exit code 0 with a gate: the fake blocks until the gate file exists.
  write_fake_program(bin() + "/xdg-open", record(), 0, gate);
  const std::string folder = home_.path() + "/my \"odd\" folder's name";
  EXPECT_EQ(ok(invoke(home_.path(), env(), "open_in_explorer", {{"path", folder + "/a b.stl"}})),
            nullptr);
  // Had the driver waited for the opener, invoke would have returned only after the fake's 30 s
  // gate wait, and the record would already exist.
  EXPECT_FALSE(testing::exists(record()));
  testing::write_file(gate, "");
  // The parent of folder + "/a b.stl" is the folder itself: the opener receives the containing
  // folder, not the file.
  EXPECT_EQ(recorded_arguments(record()), std::vector<std::string>{folder});
}

TEST_F(OpeningCommandsTest, ExplorerOnAMissingPathStillAnswersNull) {
  // The opener exits with 4, yet the answer is still null. The record shows /no/such, the parent
  // of the missing file.
  write_fake_program(bin() + "/xdg-open", record(), 4);
  EXPECT_EQ(ok(invoke(home_.path(), env(), "open_in_explorer", {{"path", "/no/such/file"}})),
            nullptr);
  EXPECT_EQ(recorded_arguments(record()), std::vector<std::string>{"/no/such"});
}

TEST_F(OpeningCommandsTest, NoOpenerOnPath) {
  // The project's folder is home, which exists, so only the missing opener can cause the error.
  add_project("p1", home_.path());
  // This is the errno text for a program not found, and both commands return it unchanged.
  const std::string text = "No such file or directory (os error 2)";
  EXPECT_EQ(err(invoke(home_.path(), env(), "open_in_explorer", {{"path", "/a.stl"}})), text);
  EXPECT_EQ(err(invoke(home_.path(), env(), "open_project_folder", {{"projectId", "p1"}})), text);
}

TEST_F(OpeningCommandsTest, NoApplicationForFolders) {
  write_fake_program(bin() + "/xdg-open", record());
  // The empty filetype and empty handler mean "query default" prints nothing at all.
  write_fake_xdg_mime(bin() + "/xdg-mime", home_.path() + "/questions", "", "");
  add_project("p1", home_.path());
  const std::string text = "No application is set to open folders";
  EXPECT_EQ(
      err(invoke(home_.path(), env(), "open_in_explorer", {{"path", home_.path() + "/a.stl"}})),
      text);
  EXPECT_EQ(err(invoke(home_.path(), env(), "open_project_folder", {{"projectId", "p1"}})), text);
  // A 300 ms wait with no record shows the opener was never started.
  EXPECT_EQ(recorded_arguments(record(), std::chrono::milliseconds(300)), std::nullopt);
}

TEST_F(OpeningCommandsTest, WithAFolderApplicationTheFolderOpensWithoutWaiting) {
  const std::string gate = home_.path() + "/go";
  write_fake_program(bin() + "/xdg-open", record(), 0, gate);
  // A non-empty handler answer lets the folder open. As in the explorer test, the gate shows the
  // answer does not wait for the opener.
  write_fake_xdg_mime(bin() + "/xdg-mime", home_.path() + "/questions", "", "files.desktop\n");
  add_project("p1", home_.path());
  EXPECT_EQ(ok(invoke(home_.path(), env(), "open_project_folder", {{"projectId", "p1"}})), nullptr);
  EXPECT_FALSE(testing::exists(record()));
  testing::write_file(gate, "");
  EXPECT_EQ(recorded_arguments(record()), std::vector<std::string>{home_.path()});
}

TEST_F(OpeningCommandsTest, ProjectFolder) {
  write_fake_program(bin() + "/xdg-open", record());
  // The space and single quotes check that the folder path is handed over as one argument.
  const std::string live = home_.path() + "/projects/Bird house 'v2'";
  const std::string gone = home_.path() + "/deleted";
  std::filesystem::create_directories(live);
  add_project("live", live);
  // "deleted" is never created, yet it is still handed to the opener (case "gone"), so folder
  // existence is not checked.
  add_project("gone", gone);
  add_project("empty", std::string());
  add_project("null", std::nullopt);

  struct Case {
    const char* id;
    const char* error;       // nullptr: answers null
    const char* opened_for;  // the folder handed to the opener
  } cases[] = {
      {"live", nullptr, "live"},
      {"gone", nullptr, "gone"},
      {"empty", "Project folder not found", nullptr},
      {"null", "Project folder not found", nullptr},
      {"unknown", "Query returned no rows", nullptr},
      {"", "Query returned no rows", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The previous case's record is removed so a case never reads another's arguments.
    unlink(record().c_str());
    auto answer = invoke(home_.path(), env(), "open_project_folder", {{"projectId", c.id}});
    // An unknown id and the empty id both produce the database's no-rows text, while empty and
    // null folders produce "Project folder not found".
    if (c.error) {
      EXPECT_EQ(err(answer), c.error);
      EXPECT_EQ(recorded_arguments(record(), std::chrono::milliseconds(300)), std::nullopt);
    } else {
      EXPECT_EQ(ok(answer), nullptr);
      // opened_for chooses between the two full paths built above.
      const std::string& expected = std::string(c.opened_for) == "live" ? live : gone;
      EXPECT_EQ(recorded_arguments(record()), std::vector<std::string>{expected});
    }
  }
}

}  // namespace
}  // namespace kelvane
