/*
 * Resolves the home and Documents folders, joins path texts, finds and repairs invalid UTF-8,
 * formats errno texts and creates chains of folders; path_exists and create_dir_all go straight to
 * stat and mkdir.
 */
#include "platform/paths.h"

#include <errno.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "zip/utf8_sequence.h"

namespace kelvane {

std::optional<std::string> home_folder() {
  const char* env = std::getenv("HOME");
  if (env && *env) return std::string(env);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system sets no limit, and 16384 bytes are used then.
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* result = nullptr;
  // getpwuid_r returns 0 with result left null when the user has no entry, so both the return
  // value and the pointer are checked.
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
      *result->pw_dir) {
    return std::string(result->pw_dir);
  }
  return std::nullopt;
}

std::string documents_folder() {
  auto home = home_folder();
  return home ? join_path(*home, "Documents") : std::string(".");
}

std::string join_path(std::string_view base, std::string_view part) {
  std::string out(base);
  // ("/home/a", "Documents") gives "/home/a/Documents"; ("/", "x") gives "/x"; ("", "x") gives
  // "x".
  if (!out.empty() && out.back() != '/') out += '/';
  out += part;
  return out;
}

std::string utf8_lossy(std::string_view s) { return zip::utf8_lossy_decode(s); }

std::optional<size_t> first_invalid_utf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return std::nullopt;
  // Slow path: decode the rest and find where the first replacement landed.
  std::string_view rest = bytes.substr(i);
  // Only the tail after the ASCII prefix is decoded, and a repair that changes nothing means the
  // bytes were valid. For example, "ab\xC3" scans to i = 2, the repaired tail starts with U+FFFD's
  // 0xEF, so k stays 0 and the result is 2.
  std::string repaired = utf8_lossy(rest);
  if (repaired == rest) return std::nullopt;
  size_t k = 0;
  while (k < rest.size() && k < repaired.size() && rest[k] == repaired[k]) ++k;
  // Back up to the start of the sequence that differs.
  while (k > 0 && (static_cast<unsigned char>(rest[k]) & 0xC0) == 0x80) --k;
  return i + k;
}

std::string os_error_text(int err) {
  char buf[256];
  // The GNU strerror_r returns a pointer that may point at a static text rather than buf, so msg
  // is used, not buf.
  const char* msg = strerror_r(err, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(err) + ")";
}

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::expected<void, std::string> create_dir_all(const std::string& path) {
  if (path.empty()) return std::unexpected(os_error_text(ENOENT));
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  // Create each missing ancestor in turn, from the top down.
  for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
    std::string prefix = path.substr(0, pos);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      // An ancestor that can't be made fails the same way the leaf would.
      break;
    }
  }
  if (mkdir(path.c_str(), 0777) == 0) return {};
  // errno is saved before stat can overwrite it. EEXIST counts as success only when a folder, not
  // a file, holds the name.
  int err = errno;
  if (err == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return std::unexpected(os_error_text(err));
}

}  // namespace kelvane
