#include "platform/file_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/paths.h"
#include "platform/unique_fd.h"

namespace kelvane {

namespace {

constexpr size_t kChunk = size_t{1} << 30;

// Errors by which the kernel says "not this way", as opposed to a failure of
// the files themselves.
bool refused(int err) {
  return err == ENOSYS || err == EXDEV || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP ||
         err == EPERM || err == ETXTBSY || err == EBADF;
}

enum class Step { kDone, kRefused, kFailed };

struct Outcome {
  Step step;
  int err = 0;
};

Outcome copy_with_copy_file_range(int in, int out, uint64_t& copied) {
  while (true) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
    if (n > 0) {
      copied += static_cast<uint64_t>(n);
      continue;
    }
    if (n == 0) {
      // A file whose size the kernel reports as 0 (as some pseudo files do)
      // gets a plain read instead, so nothing it holds is missed.
      return copied == 0 ? Outcome{Step::kRefused} : Outcome{Step::kDone};
    }
    if (errno == EINTR) continue;
    if (copied == 0 && refused(errno)) return {Step::kRefused};
    return {Step::kFailed, errno};
  }
}

Outcome copy_with_sendfile(int in, int out, uint64_t& copied) {
  while (true) {
    ssize_t n = ::sendfile(out, in, nullptr, kChunk);
    if (n > 0) {
      copied += static_cast<uint64_t>(n);
      continue;
    }
    if (n == 0) return copied == 0 ? Outcome{Step::kRefused} : Outcome{Step::kDone};
    if (errno == EINTR) continue;
    if (copied == 0 && refused(errno)) return {Step::kRefused};
    return {Step::kFailed, errno};
  }
}

Outcome copy_with_read_write(int in, int out, uint64_t& copied) {
  char buf[64 * 1024];
  while (true) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) return {Step::kDone};
    if (n < 0) {
      if (errno == EINTR) continue;
      return {Step::kFailed, errno};
    }
    if (int err = write_all(out, buf, static_cast<size_t>(n)); err != 0)
      return {Step::kFailed, err};
    copied += static_cast<uint64_t>(n);
  }
}

}  // namespace

namespace {

// Opens `from` for reading once it is known to be a regular file; `src`
// gets its status.
std::expected<Fd, std::string> open_source(const std::string& from, struct stat& src) {
  // Look before opening: opening a FIFO for reading would wait for a writer.
  if (::stat(from.c_str(), &src) != 0) return std::unexpected(os_error_text(errno));
  if (!S_ISREG(src.st_mode)) return std::unexpected(std::string(kNotARegularFile));
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!in.ok()) return std::unexpected(os_error_text(errno));
  if (::fstat(in.get(), &src) != 0 || !S_ISREG(src.st_mode)) {
    const int err = errno;
    if (!S_ISREG(src.st_mode)) return std::unexpected(std::string(kNotARegularFile));
    return std::unexpected(os_error_text(err));
  }
  // Reads of a regular file never wait anyway; the flag only kept the open
  // itself from waiting.
  const int flags = ::fcntl(in.get(), F_GETFL);
  if (flags >= 0) (void)::fcntl(in.get(), F_SETFL, flags & ~O_NONBLOCK);
  return in;
}

// Copies the contents of `in` (of `size` bytes) into `out`.
std::expected<uint64_t, std::string> copy_contents(int in, int out, uint64_t size) {
  uint64_t copied = 0;
  if (::ioctl(out, FICLONE, in) == 0) return size;
  Outcome o = copy_with_copy_file_range(in, out, copied);
  if (o.step == Step::kRefused) o = copy_with_sendfile(in, out, copied);
  if (o.step == Step::kRefused) o = copy_with_read_write(in, out, copied);
  if (o.step == Step::kFailed) return std::unexpected(os_error_text(o.err));
  return copied;
}

}  // namespace

std::expected<Fd, std::string> open_regular_file(const std::string& path) {
  struct stat src {};
  return open_source(path, src);
}

std::expected<uint64_t, std::string> regular_file_size(const std::string& path) {
  struct stat src {};
  if (::stat(path.c_str(), &src) != 0) return std::unexpected(os_error_text(errno));
  if (!S_ISREG(src.st_mode)) return std::unexpected(std::string(kNotARegularFile));
  return static_cast<uint64_t>(src.st_size);
}

std::expected<CopiedFile, std::string> copy_file_into(const std::string& from, int out) {
  struct stat src {};
  auto opened = open_source(from, src);
  if (!opened) return std::unexpected(opened.error());
  Fd in = std::move(*opened);
  if (::fchmod(out, src.st_mode & 07777) != 0) return std::unexpected(os_error_text(errno));
  const uint64_t size = static_cast<uint64_t>(src.st_size);
  auto copied = copy_contents(in.get(), out, size);
  if (!copied) return std::unexpected(copied.error());
  return CopiedFile{*copied, size};
}

std::expected<uint64_t, std::string> copy_file(const std::string& from, const std::string& to) {
  struct stat src {};
  auto opened = open_source(from, src);
  if (!opened) return std::unexpected(opened.error());
  Fd in = std::move(*opened);

  // Opening the source itself with O_TRUNC would empty it: copying a file
  // onto itself (or onto a hard link of it) leaves it as it is.
  struct stat dst {};
  if (::stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
    return static_cast<uint64_t>(src.st_size);
  }

  const mode_t perm = src.st_mode & 07777;
  Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, perm));
  if (out.get() < 0) return std::unexpected(os_error_text(errno));
  // The mode given to open passes through the umask, and an existing file
  // keeps its own: set the source's bits explicitly.
  if (::fchmod(out.get(), perm) != 0) return std::unexpected(os_error_text(errno));
  auto copied = copy_contents(in.get(), out.get(), static_cast<uint64_t>(src.st_size));
  if (!copied) return copied;
  if (int err = out.close(); err != 0) return std::unexpected(os_error_text(err));
  return *copied;
}

int write_all(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

std::expected<void, std::string> write_whole_file(const std::string& path, std::string_view bytes) {
  Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) return std::unexpected(os_error_text(errno));
  if (int err = write_all(out.get(), bytes.data(), bytes.size()); err != 0)
    return std::unexpected(os_error_text(err));
  if (int err = out.close(); err != 0) return std::unexpected(os_error_text(err));
  return {};
}

}  // namespace kelvane
