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

// The arguments a fake program recorded in `record`, waiting up to `limit`
// for the file to appear; none when it didn't.
std::optional<std::vector<std::string>> recorded_arguments(
    const std::string& record, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace kelvane::testing
