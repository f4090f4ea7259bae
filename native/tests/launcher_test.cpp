// The launcher against fake programs on PATH: arguments arrive unchanged,
// nothing is waited for or left behind, start failures are reported, and the
// reveal intent picks the file manager call or the folder fallback, and a
// folder is handed to xdg-open only when an application is set for it.
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "driver_harness.h"
#include "fake_program.h"

namespace kelvane {
namespace {

using testing::recorded_arguments;
using testing::TempHome;
using testing::write_fake_program;
using testing::write_fake_xdg_mime;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Saves the current value, if there is one, before overwriting it. name is kept as a raw
  // pointer, so the string it points to must outlive this object.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Restores the saved value, or unsets the variable if it was absent at construction. This keeps
  // a variable that was set to empty distinct from one that was never set.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Copying is deleted because each copy would restore the old value again when it is destroyed.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Empty when the variable was not set, which tells the destructor to unset it instead of
  // restoring it.
  std::optional<std::string> old_;
};

class LauncherTest : public ::testing::Test {
 protected:
  // Fake programs live in a bin folder under the test's TempHome. Each test puts only that folder
  // on PATH, so no real opener can run.
  std::string bin() const { return dir_.path() + "/bin"; }
  // Each fake writes the arguments it receives to NAME.args, which recorded_arguments reads back.
  // If that file is absent, the program never ran.
  std::string record(const std::string& name) const { return dir_.path() + "/" + name + ".args"; }
  void fake(const std::string& name, int exit_code = 0, const std::string& gate = "") {
    write_fake_program(bin() + "/" + name, record(name), exit_code, gate);
  }

  TempHome dir_;
};

TEST_F(LauncherTest, ArgumentsArriveUnchangedAndSeparate) {
  fake("opener");
  ScopedEnv path("PATH", bin());
  // The third argument carries shell substitutions that would create this file if any shell
  // interpreted the arguments. The file's absence afterwards shows the arguments reached the
  // program as a plain argument list.
  const std::string planted = dir_.path() + "/pwned";
  const std::vector<std::string> args = {
      "/tmp/a folder/with blanks.stl",
      "it's \"quoted\"",
      "$(touch " + planted + "); `touch " + planted + "` | cat > x & *",
      "line\nbreak\ttab",
      "",
      "ünïcødé 模型.3mf",
  };
  // The bare name is found through PATH, and the empty string must arrive as an argument of its
  // own.
  ASSERT_TRUE(spawn_detached("opener", args).has_value());
  auto got = recorded_arguments(record("opener"));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, args);
  EXPECT_FALSE(testing::exists(planted));
}

TEST_F(LauncherTest, ReturnsAtOnceAndLeavesNoChild) {
  // The program can't finish before the gate opens, which is after the call.
  const std::string gate = dir_.path() + "/go";
  fake("slow", 0, gate);
  ScopedEnv path("PATH", bin());
  ASSERT_TRUE(spawn_detached("slow", {"x"}).has_value());
  // Nothing of ours is left to reap: the program belongs to init now.
  int status = 0;
  // errno is cleared first so that ECHILD can only have come from this waitpid call.
  errno = 0;
  // With no children at all, waitpid returns -1 and sets ECHILD. A child that was still running or
  // not yet reaped would give 0 or its pid instead.
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  // This is checked before the gate file is written, so the record cannot exist yet. That proves
  // spawn_detached returned without waiting for the program.
  EXPECT_FALSE(testing::exists(record("slow")));
  testing::write_file(gate, "");
  // The record is read after the gate opens, so by now the fake is free to finish and write it.
  auto got = recorded_arguments(record("slow"));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, std::vector<std::string>{"x"});
}

TEST_F(LauncherTest, StartFailuresAreReported) {
  // The file has no execute bit, so starting it fails with EACCES rather than ENOENT.
  testing::write_file(bin() + "/not-executable", "#!/bin/sh\n");
  ScopedEnv path("PATH", bin());
  // Errors take the form "message (os error N)" with the errno number. A bare name missing from
  // PATH and an absolute path that does not exist both give error 2.
  struct Case {
    std::string program;
    std::string error;
  } cases[] = {
      {"no-such-opener", "No such file or directory (os error 2)"},
      {bin() + "/no-such-program", "No such file or directory (os error 2)"},
      {bin() + "/not-executable", "Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    auto result = spawn_detached(c.program, {"x"});
    ASSERT_FALSE(result.has_value()) << c.program;
    EXPECT_EQ(result.error(), c.error) << c.program;
  }
}

// Only the start is judged. A program that runs and then exits with 3 still counts as success,
// because spawn_detached never waits for it.
TEST_F(LauncherTest, ExitStatusOfStartedProgramIsNotReported) {
  fake("failing", 3);
  ScopedEnv path("PATH", bin());
  EXPECT_TRUE(spawn_detached("failing", {}).has_value());
  EXPECT_TRUE(recorded_arguments(record("failing")).has_value());
}

TEST_F(LauncherTest, OpenFolderAndApplicationIntents) {
  fake("xdg-open");
  fake("viewer");
  ScopedEnv path("PATH", bin());
  // There is no xdg-mime on PATH here, so the check for a folder application cannot tell and the
  // opener is started anyway. The single quotes need no escaping because the path is passed as one
  // argument.
  ASSERT_TRUE(open_folder("/tmp/my 'projects'/p1").has_value());
  EXPECT_EQ(recorded_arguments(record("xdg-open")),
            std::vector<std::string>{"/tmp/my 'projects'/p1"});
  ASSERT_TRUE(open_with_application(bin() + "/viewer", "/v/a b.stl").has_value());
  EXPECT_EQ(recorded_arguments(record("viewer")), std::vector<std::string>{"/v/a b.stl"});
}

TEST_F(LauncherTest, PathsThatLookLikeOptionsStayPaths) {
  fake("xdg-open");
  ScopedEnv path("PATH", bin());
  // A target that starts with a dash is given a "./" prefix so that xdg-open reads it as a
  // relative path and not as an option.
  ASSERT_TRUE(open_folder("--help").has_value());
  EXPECT_EQ(recorded_arguments(record("xdg-open")), std::vector<std::string>{"./--help"});
}

TEST_F(LauncherTest, RevealUsesFileManagerWhenTheBusAnswers) {
  fake("dbus-send", 0);
  fake("xdg-open");
  ScopedEnv path("PATH", bin());
  // The address only has to be set, not reachable. The fake dbus-send exits 0 whatever it is
  // given, and that counts as the file manager answering.
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  ASSERT_TRUE(reveal_path("/v/my model's, copy.stl").has_value());
  auto got = recorded_arguments(record("dbus-send"));
  ASSERT_TRUE(got.has_value());
  // ShowItems is sent an array holding the file's URI, built as file_uri does, followed by an
  // empty second string. Spaces, the quote and the comma in the path are all percent-encoded.
  EXPECT_EQ(*got, (std::vector<std::string>{
                      "--session", "--print-reply", "--reply-timeout=2000",
                      "--dest=org.freedesktop.FileManager1", "--type=method_call",
                      "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                      "array:string:file:///v/my%20model%27s%2C%20copy.stl", "string:"}));
  // Once the bus call succeeds, xdg-open is never started.
  EXPECT_FALSE(testing::exists(record("xdg-open")));
}

TEST_F(LauncherTest, RevealFallsBackToTheParentFolder) {
  fake("xdg-open");
  struct Case {
    const char* name;
    bool bus;
    int dbus_exit;  // -1: no dbus-send on PATH
    std::string path;
    std::string opened;
  } cases[] = {
      {"file manager refuses", true, 1, "/v/files/a b.stl", "/v/files"},
      {"no dbus-send", true, -1, "/v/files/", "/v"},
      {"no session bus", false, 0, "/top.stl", "/"},
      {"bare name", false, 0, "model.stl", "."},
  };
  // Each case falls back to running xdg-open on the parent folder. A trailing slash is dropped
  // before the parent is taken, so /v/files/ opens /v. A file at the top level opens /, and a bare
  // name opens the current folder as ".".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The records and the dbus-send fake left by the previous case are removed, so each case
    // starts from a clean bin folder.
    unlink(record("xdg-open").c_str());
    unlink(record("dbus-send").c_str());
    unlink((bin() + "/dbus-send").c_str());
    if (c.dbus_exit >= 0) fake("dbus-send", c.dbus_exit);
    ScopedEnv path("PATH", bin());
    // XDG_RUNTIME_DIR is emptied in every case, so the bus can only be found through
    // DBUS_SESSION_BUS_ADDRESS. When that address is empty, dbus-send is never run.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.bus ? "unix:path=/nonexistent" : "");
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    // There is no xdg-mime on PATH, so the folder-application check cannot tell and the fallback
    // goes ahead.
    ASSERT_TRUE(reveal_path(c.path).has_value());
    EXPECT_EQ(recorded_arguments(record("xdg-open")), std::vector<std::string>{c.opened});
    if (!c.bus) {
      EXPECT_FALSE(testing::exists(record("dbus-send")));
    }
  }
}

// With neither dbus-send nor xdg-open on PATH, the reveal fails with a start failure instead of
// reporting success.
TEST_F(LauncherTest, RevealWithoutAnyOpenerFails) {
  ScopedEnv path("PATH", bin());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  auto result = reveal_path("/v/a.stl");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
}

TEST_F(LauncherTest, OpeningNeedsAnApplicationForTheTarget) {
  fake("xdg-open");
  const std::string folder = dir_.path() + "/projects/p 1";
  const std::string file = dir_.path() + "/notes.txt";
  testing::write_file(folder + "/keep", "");
  testing::write_file(file, "text");
  const std::string questions = dir_.path() + "/questions";
  struct Case {
    const char* name;
    bool xdg_mime;  // false: none on PATH
    std::string handler;
    int exit_code;
    std::string target;
    std::string error;  // empty: the opener is started
    std::string asked;  // the questions xdg-mime got, one per line
  } cases[] = {
      {"folder with an application", true, "files.desktop\n", 0, folder, "",
       "query default inode/directory\n"},
      {"folder without one", true, "", 0, folder, "No application is set to open folders",
       "query default inode/directory\n"},
      {"blank answer", true, " \n", 0, folder, "No application is set to open folders",
       "query default inode/directory\n"},
      {"a folder that is gone counts as a folder", true, "", 0, dir_.path() + "/gone",
       "No application is set to open folders", "query default inode/directory\n"},
      {"file without an application", true, "", 0, file,
       "No application is set to open text/plain files",
       "query filetype " + file + "\nquery default text/plain\n"},
      {"file with one", true, "editor.desktop\n", 0, file, "",
       "query filetype " + file + "\nquery default text/plain\n"},
      {"xdg-mime fails: can't tell", true, "", 1, folder, "", "query default inode/directory\n"},
      {"no xdg-mime: can't tell", false, "", 0, folder, "", ""},
  };
  // Folders are asked only for the inode/directory default, while files are first asked their
  // filetype and then the default for that type. A path that does not exist is treated as a
  // folder. An empty or blank answer means no application is set. A failing or absent xdg-mime
  // means the check cannot tell, and the opener is started anyway.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(record("xdg-open").c_str());
    unlink(questions.c_str());
    unlink((bin() + "/xdg-mime").c_str());
    if (c.xdg_mime)
      write_fake_xdg_mime(bin() + "/xdg-mime", questions, "text/plain", c.handler, c.exit_code);
    ScopedEnv path("PATH", bin());
    auto result = open_folder(c.target);
    if (c.error.empty()) {
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(recorded_arguments(record("xdg-open")), std::vector<std::string>{c.target});
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error(), c.error);
      // When the check refuses, xdg-open must not start. The 300 ms wait gives a wrongly started
      // opener time to write its record.
      EXPECT_EQ(recorded_arguments(record("xdg-open"), std::chrono::milliseconds(300)),
                std::nullopt);
    }
    // A missing questions file means xdg-mime was never asked anything, and it is compared as the
    // empty string.
    EXPECT_EQ(testing::exists(questions) ? testing::read_file(questions) : "", c.asked);
  }
}

TEST_F(LauncherTest, RevealFallbackWithoutAFolderApplicationFails) {
  fake("xdg-open");
  // The fake xdg-mime gives an empty answer to the folder query, so the fallback stops before
  // xdg-open is started.
  write_fake_xdg_mime(bin() + "/xdg-mime", dir_.path() + "/questions", "", "");
  ScopedEnv path("PATH", bin());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "");
  ScopedEnv runtime("XDG_RUNTIME_DIR", "");
  auto result = reveal_path(dir_.path() + "/a.stl");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No application is set to open folders");
  EXPECT_FALSE(testing::exists(record("xdg-open")));
}

TEST_F(LauncherTest, CheckWithoutXdgOpenGivesTheStartFailure) {
  write_fake_xdg_mime(bin() + "/xdg-mime", dir_.path() + "/questions", "", "files.desktop");
  ScopedEnv path("PATH", bin());
  // xdg-mime does name a folder application, so the check gets as far as starting the opener. It
  // then reports the opener's start failure, because xdg-open is not on PATH.
  auto result = check_opener_for(dir_.path());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
}

// The system's own xdg-mime (xdg-utils), its defaults read only from folders
// of this test: none set, then one for folders, then one for text files. The
// check is given a long limit: a loaded machine runs the script slowly, and
// a late answer would count as "can't tell".
TEST_F(LauncherTest, SystemXdgMimeWithAndWithoutDefaults) {
  if (!program_on_path("/usr/bin/xdg-mime")) GTEST_SKIP() << "xdg-utils is not installed";
  fake("xdg-open");
  const std::string root = dir_.path();
  const std::string text = root + "/notes.txt";
  testing::write_file(text, "plain words\n");
  // /usr/bin and /bin come after the fakes so the real xdg-mime script and the tools it calls can
  // run, while xdg-open still resolves to the fake.
  ScopedEnv path("PATH", bin() + ":/usr/bin:/bin");
  // Every XDG location points inside the test folder, so the user's real defaults cannot answer.
  // The desktop name and menu prefix are fixed so the result does not depend on the session the
  // tests run in.
  ScopedEnv home("HOME", root + "/home");
  ScopedEnv config_home("XDG_CONFIG_HOME", root + "/config");
  ScopedEnv config_dirs("XDG_CONFIG_DIRS", root + "/config-dirs");
  ScopedEnv data_home("XDG_DATA_HOME", root + "/data");
  ScopedEnv data_dirs("XDG_DATA_DIRS", root + "/share");
  ScopedEnv desktop("XDG_CURRENT_DESKTOP", "X-Generic");
  ScopedEnv menu("XDG_MENU_PREFIX", "");
  std::filesystem::create_directories(root + "/home");
  const auto limit = std::chrono::seconds(60);

  auto folder = check_opener_for(root, limit);
  ASSERT_FALSE(folder.has_value());
  EXPECT_EQ(folder.error(), "No application is set to open folders");
  auto file = check_opener_for(text, limit);
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), "No application is set to open text/plain files");

  // A mimeinfo.cache under the data folder's applications directory maps each type to a desktop
  // file. Once it exists, both the folder check and the text file check find a default.
  testing::write_file(root + "/share/applications/mimeinfo.cache",
                      "[MIME Cache]\ninode/directory=kelvane-files.desktop;\n"
                      "text/plain=kelvane-editor.desktop;\n");
  EXPECT_TRUE(check_opener_for(root, limit).has_value());
  EXPECT_TRUE(check_opener_for(text, limit).has_value());
}

TEST_F(LauncherTest, RunForOutput) {
  // talk prints two lines with no final newline and exits with its first argument. hang sleeps far
  // longer than any limit used here.
  testing::write_file(bin() + "/talk", "#!/bin/sh\nprintf 'one\\ntwo'\nexit \"$1\"\n");
  testing::write_file(bin() + "/hang", "#!/bin/sh\nexec /bin/sleep 30\n");
  // write_file does not set the execute bit, and spawning needs it, as the not-executable case
  // above shows.
  chmod((bin() + "/talk").c_str(), 0755);
  chmod((bin() + "/hang").c_str(), 0755);
  ScopedEnv path("PATH", bin());
  // The output is returned exactly as printed, without trimming, and only when the program exits
  // with 0. A nonzero exit or a failed start gives nullopt.
  EXPECT_EQ(run_for_output("talk", {"0"}, std::chrono::seconds(10)), "one\ntwo");
  EXPECT_EQ(run_for_output("talk", {"1"}, std::chrono::seconds(10)), std::nullopt);
  EXPECT_EQ(run_for_output("no-such-program", {}, std::chrono::seconds(10)), std::nullopt);
  auto started = std::chrono::steady_clock::now();
  // A program that outlives its limit gives nullopt. The 20-second bound shows the call did not
  // wait out the 30-second sleep, and the waitpid check below shows no child was left unreaped.
  EXPECT_EQ(run_for_output("hang", {}, std::chrono::milliseconds(200)), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  int status = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
}

TEST(FileUri, EncodesEverythingButUnreservedAndSlash) {
  struct Case {
    std::string path;
    std::string uri;
  } cases[] = {
      {"/a/b.stl", "file:///a/b.stl"},
      {"/a b/c'd,e#f?g%h", "file:///a%20b/c%27d%2Ce%23f%3Fg%25h"},
      {"/ü", "file:///%C3%BC"},
      {"/x-y_z.~", "file:///x-y_z.~"},
  };
  for (const auto& c : cases) EXPECT_EQ(file_uri(c.path), c.uri) << c.path;
}

}  // namespace
}  // namespace kelvane
