#include "shell/painting.h"

#include <cstdlib>
#include <system_error>

namespace kelvane::shell {

namespace {

// Mesa reads LIBGL_ALWAYS_SOFTWARE as a boolean: unset, empty, "0" or
// "false" leave the hardware driver in use.
bool truthy(std::string_view v) { return !v.empty() && v != "0" && v != "false" && v != "FALSE"; }

}  // namespace

bool gl_is_software(const std::filesystem::path& dri_dir, std::string_view always_software) {
  if (truthy(always_software)) return true;
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return false;
  }
  return true;
}

void choose_painting() {
  const char* always_software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // setenv without overwrite: a value the user set stays.
  if (gl_is_software("/dev/dri", always_software ? always_software : ""))
    setenv(kCpuPaintingVariable, "1", 0);
}

}  // namespace kelvane::shell
