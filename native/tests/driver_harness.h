// Runs build/kelvane-invoke in a child process against a temporary HOME, for
// tests that go through the dispatcher exactly as the shell does.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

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

}  // namespace kelvane::testing
