// Loadable modules of our own: parts with large library trees (the image
// codecs, the HTTP client) are built as shared objects and opened on first
// use, so that start-up and the commands that don't need them skip loading
// those libraries.
#pragma once

#include <expected>
#include <string>

namespace kelvane {

// The folder of the running executable, ending in "/", where our modules
// and the web-process extension are installed; empty when /proc/self/exe
// can't be read.
std::string executable_folder();

// Opens the module `file_name` from the folder of the running executable,
// or else from `built_path` (where the build put it; test programs run from
// folders of their own), and returns the address of its symbol `entry`.
// The module stays loaded. The error names each place tried.
std::expected<void*, std::string> open_module_entry(const std::string& file_name,
                                                    const std::string& built_path,
                                                    const char* entry);

}  // namespace kelvane
