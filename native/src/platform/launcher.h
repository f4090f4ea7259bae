// Starting outside programs: the one place that maps "open this file in that
// application", "reveal this path" and "open this folder" to the desktop.
//
// On Linux the intents become:
//   open_with_application  <app> <file>     (the application run with the file)
//   reveal_path            FileManager1.ShowItems over the session bus
//                          (dbus-send), else xdg-open of the parent folder
//   open_folder / open_url xdg-open <target>
//
// xdg-open is not waited for, so a desktop with no application for the
// target would fail after the caller had answered success. Before a folder is
// handed to it, the launcher therefore asks xdg-mime whether a default
// application is set for the folder (or, for a path that is a file, for the
// file's type), and reports "No application is set to open folders" (or
// "... to open <type> files") instead of starting it. When xdg-mime is
// missing, fails or takes too long, the opener is started as before.
//
// Programs are found by name through PATH, get their arguments as separate
// arguments (never through a shell), inherit the environment, working folder
// and standard streams, and are not waited for: an intermediate process
// starts them and exits at once, so no zombie is left behind. Only a failure
// to start is reported. Safe to call from any thread.
#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {

// Starts `program` (a bare name is looked up through PATH) with `args` and
// returns without waiting for it. On success the program is running, detached
// from this process. On failure returns "<description> (os error N)" for the
// error that kept it from starting (for example ENOENT when no such program
// is on PATH).
std::expected<void, std::string> spawn_detached(const std::string& program,
                                                const std::vector<std::string>& args);

// Runs `program` with `args`, its standard output and error sent to
// /dev/null, and waits at most `limit` for it (then kills it). Returns true
// only when it ran and exited with status 0.
bool run_quietly(const std::string& program, const std::vector<std::string>& args,
                 std::chrono::milliseconds limit);

// Runs `program` with `args`, its standard input and error on /dev/null, and
// waits at most `limit` for it (then kills it). Returns what it wrote to its
// standard output (at most 64 KiB are kept) when it exited with status 0;
// none when it couldn't be started, failed or ran out of time.
std::optional<std::string> run_for_output(const std::string& program,
                                          const std::vector<std::string>& args,
                                          std::chrono::milliseconds limit);

// Whether `program` names an executable file: a name with a "/" as it is, a
// bare name in one of PATH's folders (an empty entry is the working folder).
bool program_on_path(const std::string& program);

// Checks that the desktop can open `target` with xdg-open: xdg-open is on
// PATH, and xdg-mime knows a default application for "inode/directory" (a
// folder, or a path that doesn't exist) or for the type of the file at
// `target`. On failure returns "No such file or directory (os error 2)" when
// xdg-open is missing, "No application is set to open folders", or "No
// application is set to open <type> files". Passes when xdg-mime can't
// answer (missing, failing, or slower than `limit` for one question): then
// only the start can fail. Runs on the caller's thread.
inline constexpr std::chrono::milliseconds kMimeQueryLimit{3000};
std::expected<void, std::string> check_opener_for(
    const std::string& target, std::chrono::milliseconds limit = kMimeQueryLimit);

// Opens `file` in the application at `application` (the application is run
// with the file as its one argument). Fails only when it can't be started.
std::expected<void, std::string> open_with_application(const std::string& application,
                                                       const std::string& file);

// Shows `path` selected in the desktop's file manager: the FileManager1
// ShowItems call when a session bus answers it, else xdg-open of the folder
// holding `path`. Fails only when xdg-open is needed and either can't be
// started or has no application for folders (see check_opener_for).
std::expected<void, std::string> reveal_path(const std::string& path);

// Opens `folder` with the desktop's default handler (xdg-open). Fails when
// check_opener_for(folder) fails or xdg-open can't be started.
std::expected<void, std::string> open_folder(const std::string& folder);

// Opens `url` with the desktop's default handler (xdg-open). The caller
// decides which addresses may be opened.
std::expected<void, std::string> open_url(const std::string& url);

// The file:// URI of `path` (made absolute against the working folder),
// every byte outside the unreserved set and "/" percent-encoded.
std::string file_uri(const std::string& path);

}  // namespace kelvane
