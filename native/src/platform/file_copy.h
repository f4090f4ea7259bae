// Whole-file writes. Copying one file happens inside the kernel: a
// copy-on-write clone where the file system offers one, else a kernel-side
// byte copy; the contents never pass through the program's memory unless the
// kernel refuses both.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace kelvane {

// The text of a copy whose source is a folder, a device or anything else
// that isn't a regular file (after following symbolic links).
inline constexpr const char* kNotARegularFile =
    "the source path is neither a regular file nor a symlink to a regular file";

// Copies the regular file `from` (symbolic links followed) to `to`, creating
// or truncating `to`; `to` takes the source's permission bits. Tries FICLONE,
// then copy_file_range in a loop, then sendfile, then read/write, each only
// where the kernel refuses the one before. When `to` already is `from` (the
// same inode), nothing is written.
// On success returns the number of bytes copied. On failure returns
// kNotARegularFile or the file system's "{} (os error {})" text; whatever
// was written before the failure stays.
std::expected<uint64_t, std::string> copy_file(const std::string& from, const std::string& to);

// What copy_file_into copied.
struct CopiedFile {
  uint64_t copied = 0;       // bytes written
  uint64_t source_size = 0;  // the source's size when it was opened
};

// Opens the regular file `path` (symbolic links followed) for reading
// without ever waiting: a FIFO, socket or device is refused before it is
// opened, and the open itself doesn't block, so a FIFO put in its place
// meanwhile can't hang the caller either. On failure returns
// kNotARegularFile or the file system's "{} (os error {})" text.
std::expected<Fd, std::string> open_regular_file(const std::string& path);

// The source's size (symbolic links followed), or kNotARegularFile or the
// file system's text.
std::expected<uint64_t, std::string> regular_file_size(const std::string& path);

// Copies the regular file `from` (symbolic links followed) into the open,
// empty file `out`, which takes the source's permission bits; the same
// kernel-side ways as copy_file. Failures as copy_file's; `out` is left as
// far as it got.
std::expected<CopiedFile, std::string> copy_file_into(const std::string& from, int out);

// Writes all `size` bytes at `data` to `fd`, again after an interruption or
// a short write. Returns 0, or the errno of the write that failed.
int write_all(int fd, const void* data, size_t size);

// Creates or truncates `path` (mode 0666 before the umask) and writes
// `bytes` to it. On failure returns the file system's "{} (os error {})"
// text; whatever was written before the failure stays.
std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view bytes);

}  // namespace kelvane
