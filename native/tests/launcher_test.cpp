// The launcher against fake programs on PATH: arguments arrive unchanged,
// nothing is waited for or left behind, start failures are reported, and the
// reveal intent picks the file manager call or the folder fallback.
#include "platform/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>

#include "driver_harness.h"
#include "fake_program.h"

namespace kelvane {
namespace {

using testing::recorded_arguments;
using testing::TempHome;
using testing::write_fake_program;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class LauncherTest : public ::testing::Test {
 protected:
  std::string bin() const { return dir_.path() + "/bin"; }
  std::string record(const std::string& name) const { return dir_.path() + "/" + name + ".args"; }
  void fake(const std::string& name, int exit_code = 0, const std::string& gate = "") {
    write_fake_program(bin() + "/" + name, record(name), exit_code, gate);
  }

  TempHome dir_;
};

TEST_F(LauncherTest, ArgumentsArriveUnchangedAndSeparate) {
  fake("opener");
  ScopedEnv path("PATH", bin());
  const std::string planted = dir_.path() + "/pwned";
  const std::vector<std::string> args = {
      "/tmp/a folder/with blanks.stl",
      "it's \"quoted\"",
      "$(touch " + planted + "); `touch " + planted + "` | cat > x & *",
      "line\nbreak\ttab",
      "",
      "ünïcødé 模型.3mf",
  };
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
  errno = 0;
  EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_FALSE(testing::exists(record("slow")));
  testing::write_file(gate, "");
  auto got = recorded_arguments(record("slow"));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, std::vector<std::string>{"x"});
}

TEST_F(LauncherTest, StartFailuresAreReported) {
  testing::write_file(bin() + "/not-executable", "#!/bin/sh\n");
  ScopedEnv path("PATH", bin());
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
  ASSERT_TRUE(open_folder("/tmp/my 'projects'/p1").has_value());
  EXPECT_EQ(recorded_arguments(record("xdg-open")),
            std::vector<std::string>{"/tmp/my 'projects'/p1"});
  ASSERT_TRUE(open_with_application(bin() + "/viewer", "/v/a b.stl").has_value());
  EXPECT_EQ(recorded_arguments(record("viewer")), std::vector<std::string>{"/v/a b.stl"});
}

TEST_F(LauncherTest, PathsThatLookLikeOptionsStayPaths) {
  fake("xdg-open");
  ScopedEnv path("PATH", bin());
  ASSERT_TRUE(open_folder("--help").has_value());
  EXPECT_EQ(recorded_arguments(record("xdg-open")), std::vector<std::string>{"./--help"});
}

TEST_F(LauncherTest, RevealUsesFileManagerWhenTheBusAnswers) {
  fake("dbus-send", 0);
  fake("xdg-open");
  ScopedEnv path("PATH", bin());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  ASSERT_TRUE(reveal_path("/v/my model's, copy.stl").has_value());
  auto got = recorded_arguments(record("dbus-send"));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(*got, (std::vector<std::string>{
                      "--session", "--print-reply", "--reply-timeout=2000",
                      "--dest=org.freedesktop.FileManager1", "--type=method_call",
                      "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                      "array:string:file:///v/my%20model%27s%2C%20copy.stl", "string:"}));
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unlink(record("xdg-open").c_str());
    unlink(record("dbus-send").c_str());
    unlink((bin() + "/dbus-send").c_str());
    if (c.dbus_exit >= 0) fake("dbus-send", c.dbus_exit);
    ScopedEnv path("PATH", bin());
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", c.bus ? "unix:path=/nonexistent" : "");
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    ASSERT_TRUE(reveal_path(c.path).has_value());
    EXPECT_EQ(recorded_arguments(record("xdg-open")), std::vector<std::string>{c.opened});
    if (!c.bus) {
      EXPECT_FALSE(testing::exists(record("dbus-send")));
    }
  }
}

TEST_F(LauncherTest, RevealWithoutAnyOpenerFails) {
  ScopedEnv path("PATH", bin());
  ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  auto result = reveal_path("/v/a.stl");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No such file or directory (os error 2)");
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
