// Runs build/kelvane-invoke in a child process against a temporary HOME, for
// tests that go through the dispatcher exactly as the shell does.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "db/database.h"

namespace kelvane::testing {

// A temporary HOME folder, removed with everything in it on destruction.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }
  std::string vault() const { return path_ + "/Documents/Kelvane"; }

 private:
  std::string path_;
};

// Writes `lines` to the driver's standard input with HOME set to `home`
// and
// returns its output lines.
std::vector<std::string> run_driver(const std::string& home, const std::vector<std::string>& lines);

// Variables added to (or replacing those in) the driver's environment.
using Environment = std::vector<std::pair<std::string, std::string>>;

// As run_driver, with `env` set for the driver as well.
std::vector<std::string> run_driver(const std::string& home, const std::vector<std::string>& lines,
                                    const Environment& env);

// One request through the driver: {"cmd":cmd,"args":args}; returns the parsed
// answer line ({"ok":...} or {"err":...}).
nlohmann::json invoke(const std::string& home, const std::string& cmd,
                      const nlohmann::json& args = nlohmann::json::object());
// As invoke, with `env` set for the driver as well.
nlohmann::json invoke(const std::string& home, const Environment& env, const std::string& cmd,
                      const nlohmann::json& args = nlohmann::json::object());

// Expects an {"ok":...} answer and returns the value (fails the test otherwise).
nlohmann::json ok(const nlohmann::json& answer);
// Expects an {"err":...} answer and returns the error text.
std::string err(const nlohmann::json& answer);

// Reads a whole file; empty when it can't be read.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& contents);
bool exists(const std::string& path);
bool is_dir(const std::string& path);

// Where the shared test corpora are read from.
std::string testdata(const std::string& relative);

// Opens the database of the vault at `vault` for a test to seed or inspect.
// Throws when it can't be opened, which fails the test.
db::Database open_vault_db(const std::string& vault);

// A test with a HOME of its own whose vault and database are laid out by one
// driver call, and a scratch folder `src_` for the files it imports.
class VaultTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::string vault() const { return home_.vault(); }
  db::Database db() const { return open_vault_db(vault()); }

  TempHome home_;
  std::string src_;
};

}  // namespace kelvane::testing
