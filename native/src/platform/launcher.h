// Starting outside programs: the one place that maps "open this file in that
// application", "reveal this path" and "open this folder" to the desktop.
//
// On Linux the intents become:
//   open_with_application  <app> <file>     (the application run with the file)
//   reveal_path            FileManager1.ShowItems over the session bus
//                          (dbus-send), else xdg-open of the parent folder
//   open_folder / open_url xdg-open <target>
//
// Programs are found by name through PATH, get their arguments as separate
// arguments (never through a shell), inherit the environment, working folder
// and standard streams, and are not waited for: an intermediate process
// starts them and exits at once, so no zombie is left behind. Only a failure
// to start is reported. Safe to call from any thread.
#pragma once

#include <chrono>
#include <expected>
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

// Opens `file` in the application at `application` (the application is run
// with the file as its one argument). Fails only when it can't be started.
std::expected<void, std::string> open_with_application(const std::string& application,
                                                       const std::string& file);

// Shows `path` selected in the desktop's file manager: the FileManager1
// ShowItems call when a session bus answers it, else xdg-open of the folder
// holding `path`. Fails only when xdg-open is needed and can't be started.
std::expected<void, std::string> reveal_path(const std::string& path);

// Opens `folder` with the desktop's default handler (xdg-open).
std::expected<void, std::string> open_folder(const std::string& folder);

// Opens `url` with the desktop's default handler (xdg-open). The caller
// decides which addresses may be opened.
std::expected<void, std::string> open_url(const std::string& url);

// The file:// URI of `path` (made absolute against the working folder),
// every byte outside the unreserved set and "/" percent-encoded.
std::string file_uri(const std::string& path);

}  // namespace kelvane
