// What the shell's page may reach outside its own documents: opening and
// reading a local file within the asset scope (which addresses are the page
// itself is page_origin.h's). Shared by the asset:// handler (UI process) and
// the direct read of the web-process extension, so that both apply the same
// rules and answer the same texts. Plain POSIX, no GLib; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace kelvane::shell {

// A refused or failed open. `status` is the HTTP status asset:// answers
// with: 404 for a missing file, 403 otherwise.
struct LocalFileError {
  int status = 403;
  std::string text;
};

// An open regular file with its size at opening. Move-only; closes the
// descriptor.
class LocalFile {
 public:
  LocalFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  int fd() const { return fd_.get(); }
  std::uint64_t size() const { return size_; }
  // Hands the descriptor over to the caller, who closes it.
  int release() { return fd_.release(); }

 private:
  Fd fd_;
  std::uint64_t size_ = 0;
};

// Opens `path` for reading when the asset scope `scope` admits it: the scope
// "**" admits every absolute path. Never blocks on a FIFO or a device.
// On failure returns:
//   - 403 "path not allowed: <path>" for a path that is empty, relative,
//     outside the scope, or holds a NUL (shown as "%00");
//   - 404 "Error opening file <path>: No such file or directory";
//   - 403 "Error opening file <path>: Is a directory" for a folder;
//   - 403 "Error opening file <path>: Not a regular file" for a FIFO, socket
//     or device;
//   - 403 "Error opening file <path>: <system's description>" otherwise.
std::expected<LocalFile, LocalFileError> open_local_file(std::string_view scope,
                                                         const std::string& path);

// Reads the file from `offset` into `into`, as much as fits and the file
// holds past `offset`, with pread(2) (no mapping, so a file cut short while it
// is read cannot fault the reader). On success returns the bytes read, which
// fall short of the room only at the end of the file as opened. On failure
// returns "Error reading file <path>: <system's description>", or "Error
// reading file <path>: the file got shorter while it was read".
std::expected<std::size_t, std::string> read_at(const LocalFile& file, const std::string& path,
                                                std::uint64_t offset, std::span<std::byte> into);

}  // namespace kelvane::shell
