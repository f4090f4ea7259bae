/*
 * Finds the running executable's folder through /proc/self/exe, then loads a module from there or
 * from its build location and resolves one entry symbol. A loaded module that provides the symbol
 * is never closed, so the returned address stays valid.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>

namespace kelvane {

std::string executable_folder() {
  std::array<char, 4096> exe{};
  // readlink writes no terminating NUL, so one byte is kept spare and the length is taken from n.
  ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  if (n <= 0) return {};
  std::string self(exe.data(), static_cast<size_t>(n));
  return self.substr(0, self.rfind('/') + 1);
}

std::expected<void*, std::string> open_module_entry(const std::string& file_name,
                                                    const std::string& built_path,
                                                    const char* entry) {
  std::string errors;
  std::string folder = executable_folder();
  for (const std::string& path :
       {folder.empty() ? std::string() : folder + file_name, built_path}) {
    if (path.empty()) continue;
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here and is added to
    // the error text.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      if (!errors.empty()) errors += "; ";
      errors += dlerror();
      continue;
    }
    if (void* address = dlsym(module, entry)) return address;
    if (!errors.empty()) errors += "; ";
    errors += path + ": no symbol " + entry;
    dlclose(module);
  }
  return std::unexpected(errors);
}

}  // namespace kelvane
