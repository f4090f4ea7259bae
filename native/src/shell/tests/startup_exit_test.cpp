// The application's fatal start-up path: without a display the shell cannot
// start, which ends the process with status 101 and one line on standard
// error, after the vault has been prepared.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Outcome {
  int status = -1;
  std::string stderr_text;
};

Outcome run_app(const std::string& home) {
  std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home +
                    "' '" KELVANE_APP_PATH "' 2>&1 >/dev/null";
  Outcome out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.stderr_text.append(buf.data(), n);
  int raw = pclose(p);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

TEST(StartupExitTest, NoDisplayEndsWith101AfterPreparingTheVault) {
  namespace fs = std::filesystem;
  fs::path home = fs::temp_directory_path() / ("kelvane-noshell-" + std::to_string(getpid()));
  fs::create_directories(home);
  Outcome out = run_app(home.string());
  EXPECT_EQ(out.status, 101);
  EXPECT_EQ(out.stderr_text, "error while running the application: cannot open the display\n");
  fs::path vault = home / "Documents" / "Kelvane";
  for (const char* dir : {"files", "thumbnails", "db", "projects", "models"})
    EXPECT_TRUE(fs::is_directory(vault / dir)) << dir;
  EXPECT_TRUE(fs::exists(vault / "db" / "vault.db"));
  fs::remove_all(home);
}

}  // namespace
