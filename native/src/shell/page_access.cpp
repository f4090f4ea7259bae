#include "shell/page_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvane::shell {

namespace {

LocalFileError open_error(const std::string& path, int status, const char* why) {
  return {status, "Error opening file " + path + ": " + why};
}

// `path` for a message: a NUL shown as "%00", as an address carries it.
std::string shown_path(const std::string& path) {
  std::string out;
  for (char c : path) c == '\0' ? out += "%00" : out += c;
  return out;
}

}  // namespace

std::expected<LocalFile, LocalFileError> open_local_file(std::string_view scope,
                                                         const std::string& path) {
  // A NUL would end the path early for the system: another file than the
  // one named would be read.
  if (path.empty() || path.front() != '/' || scope != "**" || path.find('\0') != std::string::npos)
    return std::unexpected(LocalFileError{403, "path not allowed: " + shown_path(path)});
  // O_NONBLOCK: opening a FIFO without a writer would wait for one.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    int e = errno;
    return std::unexpected(open_error(path, e == ENOENT ? 404 : 403, std::strerror(e)));
  }
  LocalFile file(fd, 0);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(open_error(path, 403, std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) return std::unexpected(open_error(path, 403, std::strerror(EISDIR)));
  if (!S_ISREG(st.st_mode)) return std::unexpected(open_error(path, 403, "Not a regular file"));
  // Regular files never block; clear the flag for whoever streams from it.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return LocalFile(file.release(), static_cast<std::uint64_t>(st.st_size));
}

std::expected<std::size_t, std::string> read_at(const LocalFile& file, const std::string& path,
                                                std::uint64_t offset, std::span<std::byte> into) {
  std::uint64_t left = offset < file.size() ? file.size() - offset : 0;
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), left));
  std::size_t done = 0;
  while (done < want) {
    // Linux reads at most about 2 GiB per call.
    std::size_t part = std::min<std::size_t>(want - done, std::size_t{1} << 30);
    ssize_t n = ::pread(file.fd(), into.data() + done, part, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected("Error reading file " + path + ": " + std::strerror(errno));
    }
    if (n == 0)
      return std::unexpected("Error reading file " + path +
                             ": the file got shorter while it was read");
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace kelvane::shell
