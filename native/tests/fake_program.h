// Stand-ins for the programs the launcher starts: small shell scripts that
// record the arguments they were given, one file per run.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::testing {

// Writes an executable script at `path` that writes its arguments
// NUL-separated to `record` (atomically, so the file appears whole) and exits
// with `exit_code`. With a `gate`, it first waits until that file exists (at
// most 30 s), so a caller that waited for it would be caught.
void write_fake_program(const std::string& path, const std::string& record, int exit_code = 0,
                        const std::string& gate = "");

// Writes a stand-in for xdg-mime at `path`: "query filetype" answers
// `file_type`, "query default" answers `handler` (as it is, no line break
// added); both exit with `exit_code`. Each question is appended as a line to
// `questions`.
void write_fake_xdg_mime(const std::string& path, const std::string& questions,
                         const std::string& file_type, const std::string& handler,
                         int exit_code = 0);

// The arguments a fake program recorded in `record`, waiting up to `limit`
// for the file to appear; none when it didn't.
std::optional<std::vector<std::string>> recorded_arguments(
    const std::string& record, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace kelvane::testing
