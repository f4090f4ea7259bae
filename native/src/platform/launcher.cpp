#include "platform/launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include "platform/paths.h"
#include "platform/unique_fd.h"

extern char** environ;

namespace kelvane {

namespace {

// argv for posix_spawn: the program name, the arguments, a null pointer. The
// pointers refer into `args`' strings, which must outlive the vector.
std::vector<char*> make_argv(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Spawn attributes that give the child an empty signal mask and the default
// action for SIGPIPE, whatever the calling thread has set up for itself.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr_, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

void wait_for(pid_t pid, int* status) {
  while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for `pid` until `deadline`, then kills it. True only when it exited
// with status 0 in time.
bool exited_cleanly_by(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (true) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      wait_for(pid, &status);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The most of a program's output run_for_output keeps.
constexpr size_t kOutputLimit = 64 * 1024;

constexpr const char* kFolderType = "inode/directory";

// An answer of xdg-mime without the line break and blanks around it.
std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A path that starts with "-" would be read as an option by the program that
// gets it; "./" in front names the same file.
std::string as_path_argument(const std::string& path) {
  if (!path.empty() && path[0] == '-') return "./" + path;
  return path;
}

// The folder that holds `path`: "/a/b/" and "/a/b" give "/a", "/a" gives "/",
// a bare name gives ".".
std::string parent_folder(const std::string& path) {
  size_t end = path.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t slash = path.rfind('/', end);
  if (slash == std::string::npos) return ".";
  size_t last = path.find_last_not_of('/', slash);
  if (last == std::string::npos) return "/";
  return path.substr(0, last + 1);
}

// Whether a session bus is configured, so asking it can't start one.
bool session_bus_configured() {
  const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat(join_path(runtime, "bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

std::expected<void, std::string> spawn_detached(const std::string& program,
                                                const std::vector<std::string>& args) {
  std::vector<char*> argv = make_argv(program, args);
  SpawnAttributes attributes;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(os_error_text(errno));
  Fd read_end(ends[0]), write_end(ends[1]);

  // The intermediate process starts the program and exits at once; the
  // program is then reparented and reaped by init (or the session's
  // subreaper). The intermediate reports posix_spawnp's result through the
  // pipe, which the program does not inherit.
  pid_t middle = fork();
  if (middle < 0) return std::unexpected(os_error_text(errno));
  if (middle == 0) {
    (void)read_end.close();
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], nullptr, attributes.get(), argv.data(), environ);
    ssize_t ignored = write(write_end.get(), &rc, sizeof rc);
    (void)ignored;
    _exit(0);
  }
  (void)write_end.close();
  int rc = 0;
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&rc);
  while (got < sizeof rc) {
    ssize_t n = read(read_end.get(), bytes + got, sizeof rc - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  (void)read_end.close();
  int status = 0;
  wait_for(middle, &status);
  if (got != sizeof rc) return std::unexpected(os_error_text(ECHILD));
  if (rc != 0) return std::unexpected(os_error_text(rc));
  return {};
}

bool run_quietly(const std::string& program, const std::vector<std::string>& args,
                 std::chrono::milliseconds limit) {
  std::vector<char*> argv = make_argv(program, args);
  SpawnAttributes attributes;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, attributes.get(), argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  return exited_cleanly_by(pid, std::chrono::steady_clock::now() + limit);
}

std::optional<std::string> run_for_output(const std::string& program,
                                          const std::vector<std::string>& args,
                                          std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  Fd read_end(ends[0]), write_end(ends[1]);
  std::vector<char*> argv = make_argv(program, args);
  SpawnAttributes attributes;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // dup2 leaves the copy open across exec; the pipe's own ends stay closed.
  posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &actions, attributes.get(), argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  (void)write_end.close();
  if (rc != 0) return std::nullopt;

  // Read until the program (and whatever it started with its output) closes
  // the pipe, or the time is up; the wait below then kills a late program.
  std::string output;
  char buffer[4096];
  while (true) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{read_end.get(), POLLIN, 0};
    int n = poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    ssize_t got = read(read_end.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size_t room = kOutputLimit - output.size();
    output.append(buffer, std::min(static_cast<size_t>(got), room));
  }
  (void)read_end.close();
  if (!exited_cleanly_by(pid, deadline)) return std::nullopt;
  return output;
}

bool program_on_path(const std::string& program) {
  if (program.empty()) return false;
  if (program.find('/') != std::string::npos) return is_executable_file(program);
  // posix_spawnp's own search list when PATH is unset.
  const char* path = getenv("PATH");
  std::string folders = path ? path : "/bin:/usr/bin";
  size_t start = 0;
  while (true) {
    size_t colon = folders.find(':', start);
    std::string folder = folders.substr(start, colon == std::string::npos ? colon : colon - start);
    if (is_executable_file(join_path(folder.empty() ? "." : folder, program))) return true;
    if (colon == std::string::npos) return false;
    start = colon + 1;
  }
}

std::expected<void, std::string> check_opener_for(const std::string& target,
                                                  std::chrono::milliseconds limit) {
  if (!program_on_path("xdg-open")) return std::unexpected(os_error_text(ENOENT));
  // A folder that is gone is still opened as a folder (the opener reports it).
  std::string type = kFolderType;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
    auto answer =
        run_for_output("xdg-mime", {"query", "filetype", as_path_argument(target)}, limit);
    if (!answer) return {};
    type = trimmed(*answer);
    if (type.empty()) return {};
  }
  auto handler = run_for_output("xdg-mime", {"query", "default", type}, limit);
  if (!handler || !trimmed(*handler).empty()) return {};
  if (type == kFolderType)
    return std::unexpected(std::string("No application is set to open folders"));
  return std::unexpected("No application is set to open " + type + " files");
}

std::expected<void, std::string> open_with_application(const std::string& application,
                                                       const std::string& file) {
  return spawn_detached(application, {as_path_argument(file)});
}

std::expected<void, std::string> reveal_path(const std::string& path) {
  if (session_bus_configured()) {
    std::vector<std::string> call = {"--session",
                                     "--print-reply",
                                     "--reply-timeout=2000",
                                     "--dest=org.freedesktop.FileManager1",
                                     "--type=method_call",
                                     "/org/freedesktop/FileManager1",
                                     "org.freedesktop.FileManager1.ShowItems",
                                     "array:string:" + file_uri(path),
                                     "string:"};
    if (run_quietly("dbus-send", call, std::chrono::milliseconds(3000))) return {};
  }
  return open_folder(parent_folder(path));
}

std::expected<void, std::string> open_folder(const std::string& folder) {
  if (auto usable = check_opener_for(folder); !usable) return usable;
  return spawn_detached("xdg-open", {as_path_argument(folder)});
}

std::expected<void, std::string> open_url(const std::string& url) {
  return spawn_detached("xdg-open", {url});
}

std::string file_uri(const std::string& path) {
  std::string absolute = path;
  if (absolute.empty() || absolute[0] != '/') {
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size())) {
      cwd.resize(cwd.find('\0'));
      absolute = cwd + (cwd.back() == '/' ? "" : "/") + path;
    }
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : absolute) {
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (keep) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace kelvane
