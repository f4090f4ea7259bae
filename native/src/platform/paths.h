// Path texts and folders: where the vault lies, joining, UTF-8 repair and
// folder creation. All file-system access of the core goes through platform/.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// The home folder: HOME when set and not empty, else the password database's
// entry for the real user id when its field is not empty, else none.
std::optional<std::string> home_folder();

// The Documents folder: home joined with "Documents", or "." without a home.
std::string documents_folder();

// Joins two path parts with one "/" (no "/" added when `base` is empty).
std::string join_path(std::string_view base, std::string_view part);

// Returns `bytes` with every sequence that is not valid UTF-8 replaced by
// U+FFFD, the way a lossy decoder does it (one replacement per maximal
// invalid subpart).
std::string utf8_lossy(std::string_view bytes);

// The byte offset of the first invalid UTF-8 sequence, or none when valid.
std::optional<size_t> first_invalid_utf8(std::string_view bytes);

// The file system's error text for errno `err`: "<description> (os error N)".
std::string os_error_text(int err);

// True when `path` names something that stat(2) reaches (links followed).
bool path_exists(const std::string& path);

// Creates `path` and its missing parents with mode 0777 (before the umask);
// an existing folder counts as created. On failure returns the file system's
// error text.
std::expected<void, std::string> create_dir_all(const std::string& path);

}  // namespace kelvane
