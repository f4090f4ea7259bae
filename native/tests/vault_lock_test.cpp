/*
 * Checks VaultLock, an exclusive lock on a vault folder taken through try_take, which leaves a
 * .lock file there. Each test uses its own folder named after the process id and removes it
 * afterwards.
 */
#include "platform/vault_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

// environ is passed to posix_spawnp, so the child runs with this process's environment.
extern char** environ;

namespace kelvane {
namespace {

namespace fs = std::filesystem;

class VaultLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("kelvane-lock-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(VaultLockTest, OneHolderAtATimeUntilReleased) {
  auto first = VaultLock::try_take(dir_.string());
  ASSERT_TRUE(first.has_value()) << first.error().text;
  EXPECT_TRUE(fs::exists(dir_ / ".lock"));

  auto second = VaultLock::try_take(dir_.string());
  ASSERT_FALSE(second.has_value());
  // busy marks a lock already held, as opposed to an error while taking it.
  EXPECT_TRUE(second.error().busy);

  // Moving keeps the lock held; destroying the holder frees it.
  std::optional<VaultLock> moved(std::move(*first));
  EXPECT_FALSE(VaultLock::try_take(dir_.string()).has_value());
  moved.reset();
  EXPECT_TRUE(VaultLock::try_take(dir_.string()).has_value());
}

TEST_F(VaultLockTest, ProgramsStartedWhileHeldDoNotKeepIt) {
  auto held = VaultLock::try_take(dir_.string());
  ASSERT_TRUE(held.has_value());
  pid_t child = 0;
  char sleep_arg[] = "sleep", seconds[] = "30";
  char* argv[] = {sleep_arg, seconds, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  { VaultLock gone = std::move(*held); }
  EXPECT_TRUE(VaultLock::try_take(dir_.string()).has_value()) << "the child inherited the lock";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST_F(VaultLockTest, AFolderThatDoesNotExistIsAnErrorNotBusy) {
  auto lock = VaultLock::try_take((dir_ / "missing").string());
  ASSERT_FALSE(lock.has_value());
  // A missing folder is reported with busy false and the system's message.
  EXPECT_FALSE(lock.error().busy);
  EXPECT_EQ(lock.error().text, "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kelvane
