/*
 * Runs the driver program through the shell under a throwaway HOME, passing request lines in a
 * file on its standard input and reading its answer lines back from another file. TempHome creates
 * and later deletes that folder. run_driver builds and runs the shell command. invoke wraps one
 * JSON request and parses the single answer line, and ok and err split that answer apart.
 * Mismatches are recorded as non-fatal test failures that return an empty value, so the test keeps
 * running. VaultTest makes one get_vault_path call before every test body.
 */
#include "driver_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace kelvane::testing {

TempHome::TempHome() {
  // mkdtemp rewrites the trailing six X's in place, so it needs this writable buffer rather than a
  // copy.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kelvane-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempHome::~TempHome() {
  std::error_code ec;
  // Make read-only folders that a test made removable again first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Errors go into ec rather than throwing, because an exception escaping a destructor would
    // terminate the test run.
    if (it->is_directory(ec)) chmod(it->path().c_str(), 0755);
  }
  // The iterator visits only entries below path_, so the root's own mode is restored separately.
  chmod(path_.c_str(), 0755);
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> run_driver(const std::string& home,
                                    const std::vector<std::string>& lines) {
  return run_driver(home, lines, Environment{});
}

namespace {
// `text` as one single-quoted word of the shell.
std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the word, adds an escaped quote and reopens it. For example, it's
  // becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
}  // namespace

std::vector<std::string> run_driver(const std::string& home, const std::vector<std::string>& lines,
                                    const Environment& env) {
  std::string input;
  // Every line gets its own newline, so an empty list leaves an empty input file.
  for (const auto& l : lines) input += l + "\n";
  // The file names are fixed, so run_driver calls on one home must not overlap.
  std::string in_path = home + "/.driver-in";
  {
    std::ofstream f(in_path, std::ios::binary);
    f << input;
  }
  std::string out_path = home + "/.driver-out";
  std::string assignments;
  // A NAME='value' prefix sets the variable only for the command that follows it.
  for (const auto& [name, value] : env) assignments += name + "=" + shell_quoted(value) + " ";
  // home and the two paths sit in plain single quotes without escaping, so they must not contain a
  // single quote.
  std::string command = assignments + "HOME='" + home + "' '" KELVANE_INVOKE "' < '" + in_path +
                        "' > '" + out_path + "'";
  // This is the raw wait status, not the exit code, so an exit of 1 usually shows up here as 256.
  int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << "driver exited with " << status;
  std::vector<std::string> out;
  std::ifstream f(out_path, std::ios::binary);
  // getline drops each newline and still yields a last line that has none.
  for (std::string line; std::getline(f, line);) out.push_back(line);
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  return out;
}

nlohmann::json invoke(const std::string& home, const std::string& cmd, const nlohmann::json& args) {
  return invoke(home, Environment{}, cmd, args);
}

nlohmann::json invoke(const std::string& home, const Environment& env, const std::string& cmd,
                      const nlohmann::json& args) {
  nlohmann::json request = {{"cmd", cmd}, {"args", args}};
  auto out = run_driver(home, {request.dump()}, env);
  // Returning null here makes a following ok or err fail as well.
  if (out.size() != 1) {
    ADD_FAILURE() << "expected one answer line, got " << out.size();
    return nlohmann::json();
  }
  // A malformed line throws, and gtest reports that as a failure of the test.
  return nlohmann::json::parse(out[0]);
}

nlohmann::json ok(const nlohmann::json& answer) {
  // Only the presence of "ok" is checked, so an answer that also holds "err" still passes.
  if (!answer.is_object() || !answer.contains("ok")) {
    ADD_FAILURE() << "expected ok, got " << answer.dump();
    return nlohmann::json();
  }
  return answer["ok"];
}

std::string err(const nlohmann::json& answer) {
  if (!answer.is_object() || !answer.contains("err") || !answer["err"].is_string()) {
    ADD_FAILURE() << "expected err, got " << answer.dump();
    return "";
  }
  return answer["err"].get<std::string>();
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& contents) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream f(path, std::ios::binary);
  f << contents;
}

bool exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a broken symlink counts as existing. is_dir uses stat, which
  // follows them.
  return lstat(path.c_str(), &st) == 0;
}

bool is_dir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string testdata(const std::string& relative) {
  return std::string(KELVANE_TESTDATA) + "/" + relative;
}

db::Database open_vault_db(const std::string& vault) {
  auto db = db::Database::open(vault + "/db/vault.db");
  if (!db) throw std::runtime_error("can't open the vault's database: " + db.error());
  return std::move(*db);
}

void VaultTest::SetUp() {
  src_ = home_.path() + "/src";
  std::filesystem::create_directories(src_);
  // A non-ok answer is recorded as a failure but does not stop the test body from running.
  ok(invoke(home_.path(), "get_vault_path"));
}

}  // namespace kelvane::testing
