/*
 * Stages a file so that it appears under a name only when complete. create picks the folder and
 * kind of the temporary file, the caller writes through fd(), and then place or replace links it
 * into the target folder. The file is either nameless (O_TMPFILE), linked in through /proc/self/fd
 * or AT_EMPTY_PATH, or carries a unique ".part-" name that is renamed or linked across. placed_
 * records whether cleanup is still owed, and drop and the destructor unlink a leftover name. When
 * a name is taken, place compares the occupant's bytes with ours and falls back to numbered names.
 */
#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/ids.h"
#include "platform/paths.h"

namespace kelvane {

namespace {

std::unexpected<std::string> os_failure(int err) { return std::unexpected(os_error_text(err)); }

// Whether the regular file `a` holds the same bytes as the open file `b`.
bool same_bytes(int a, int b, off_t size) {
  // Compares in 64 KiB chunks read with pread at equal offsets, so neither descriptor's file
  // position moves. A short or failed read, or reads of differing length, counts as different.
  constexpr size_t kChunk = 64 * 1024;
  std::unique_ptr<char[]> x(new char[kChunk]), y(new char[kChunk]);
  off_t at = 0;
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<off_t>(size - at, kChunk));
    const ssize_t n = ::pread(a, x.get(), want, at);
    const ssize_t m = ::pread(b, y.get(), want, at);
    if (n <= 0 || n != m || std::memcmp(x.get(), y.get(), static_cast<size_t>(n)) != 0) {
      return false;
    }
    at += n;
  }
  return true;
}

// What holds a name that a placement found taken.
enum class Occupant { kSame, kOther, kFailed };

// The outcome of look_at; err carries the errno only for kFailed.
struct Look {
  Occupant what;
  int err = 0;
};

// Looks at the file holding `name` in `dir` without following a link.
Look look_at(int dir, const std::string& name, int ours) {
  // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
  // on a FIFO.
  Fd there(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!there.ok()) return {Occupant::kFailed, errno};
  struct stat a {
  }, b{};
  if (::fstat(there.get(), &a) != 0 || ::fstat(ours, &b) != 0) return {Occupant::kFailed, errno};
  // A folder opens read-only without error, so it is refused here with EISDIR, the text that
  // creating a file in its place would give.
  if (S_ISDIR(a.st_mode)) return {Occupant::kFailed, EISDIR};
  // A size mismatch settles kOther without reading any bytes. Other kinds of file, such as a FIFO,
  // also count as kOther, so the next numbered name is tried.
  if (!S_ISREG(a.st_mode) || a.st_size != b.st_size) return {Occupant::kOther};
  return {same_bytes(there.get(), ours, a.st_size) ? Occupant::kSame : Occupant::kOther};
}

}  // namespace

std::expected<Fd, std::string> open_folder_at(int parent, const std::string& name) {
  Fd fd(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) return os_failure(errno);
  return fd;
}

std::expected<Fd, std::string> open_folder_fd(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.ok()) return os_failure(errno);
  return fd;
}

void empty_folder(const std::string& path) {
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(path, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

std::string format_size(uint64_t bytes) {
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double value = static_cast<double>(bytes) / 1000.0;
  size_t unit = 0;
  // The cut at 999.95 keeps the rounded value below 1000.0. For example, 999,960 bytes is 999.96
  // KB, which moves on to 0.99996 MB and prints "1.0 MB"; 1,500 bytes prints "1.5 KB". Past EB the
  // value just grows.
  while (value >= 999.95 && unit + 1 < std::size(kUnits)) {
    value /= 1000.0;
    ++unit;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", value, kUnits[unit]);
  return buf;
}

std::expected<void, std::string> check_free_space(int dir, uint64_t needed, std::string_view what) {
  struct statvfs fs {};
  // When the file system's figures can't be read, the write is let through.
  if (::fstatvfs(dir, &fs) != 0) return {};
  // f_bavail counts the blocks available to unprivileged users, in units of f_frsize.
  const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  if (needed <= free) return {};
  return std::unexpected("Not enough free space: " + std::string(what) + " needs " +
                         format_size(needed) + ", " + format_size(free) + " are free");
}

std::string numbered_name(std::string_view name, unsigned n) {
  const size_t dot = name.rfind('.');
  // A dot at index 0 marks a hidden name, not an extension. Only the last dot counts, so
  // "a.tar.gz" gives "a.tar (2).gz".
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  std::string out(has_extension ? name.substr(0, dot) : name);
  out += " (" + std::to_string(n) + ")";
  if (has_extension) out += name.substr(dot);
  return out;
}

std::expected<StagedFile, std::string> StagedFile::create(int staging, int target) {
  struct stat s {};
  struct stat t {};
  if (::fstat(target, &t) != 0) return os_failure(errno);
  // A negative staging means there is no staging folder. Staging is used only when it lies on the
  // target's file system, since a file can't be linked across devices.
  const bool same_fs = staging >= 0 && ::fstat(staging, &s) == 0 && s.st_dev == t.st_dev;
  const int where = same_fs ? staging : target;
  Fd fd(::openat(where, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (fd.ok()) return StagedFile(std::move(fd), target, where, t.st_dev, {});
  const int err = errno;
  // These three errnos mean the kernel or file system lacks O_TMPFILE and lead to the named
  // fallback; any other error is returned as a failure.
  if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL) return os_failure(err);
  // File systems without nameless files: a unique name in the staging
  // folder (which start-up empties after a crash), or beside the target.
  std::string name = ".part-" + new_id();
  Fd named(::openat(where, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!named.ok()) return os_failure(errno);
  return StagedFile(std::move(named), target, where, t.st_dev, std::move(name));
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      target_(other.target_),
      staging_(other.staging_),
      device_(other.device_),
      temp_name_(std::move(other.temp_name_)),
      placed_(std::exchange(other.placed_, true)) {}

StagedFile::~StagedFile() { drop(); }

bool StagedFile::retarget(int target) {
  struct stat t {};
  // device_ is the target's device, which the file shares, so only a folder on that same file
  // system is accepted.
  if (::fstat(target, &t) != 0 || t.st_dev != device_) return false;
  target_ = target;
  return true;
}

void StagedFile::drop() {
  // placed_ is set first so that a second call does nothing. A nameless file needs no unlink and
  // goes away when fd_ closes.
  if (placed_) return;
  placed_ = true;
  if (!temp_name_.empty()) ::unlinkat(staging_, temp_name_.c_str(), 0);
}

int StagedFile::link_as(const std::string& name) {
  if (!temp_name_.empty()) {
    // RENAME_NOREPLACE fails with EEXIST when the name is taken, and place then looks at the
    // occupant.
    if (::renameat2(staging_, temp_name_.c_str(), target_, name.c_str(), RENAME_NOREPLACE) == 0) {
      temp_name_.clear();  // nothing left to remove
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without the no-replace rename: a second name, then the
    // first one goes.
    if (::linkat(staging_, temp_name_.c_str(), target_, name.c_str(), 0) != 0) return errno;
    ::unlinkat(staging_, temp_name_.c_str(), 0);
    temp_name_.clear();
    return 0;
  }
  char proc[48];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd_.get());
  // Linking through /proc/self/fd with AT_SYMLINK_FOLLOW gives the nameless file its first name.
  // linkat never overwrites, so a taken name gives EEXIST.
  if (::linkat(AT_FDCWD, proc, target_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int err = errno;
  if (err != ENOENT) return err;
  // Without /proc (a chroot): the descriptor itself, where privileges allow.
  return ::linkat(fd_.get(), "", target_, name.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

std::expected<Placed, std::string> StagedFile::place(const std::string& name) {
  std::string candidate = name;
  // Numbers start at 2 and are always built from the original name, so "part.stl" tries "part
  // (2).stl", then "part (3).stl". The loop ends only on a placement, an identical occupant, or an
  // error other than EEXIST.
  for (unsigned n = 2;; ++n) {
    const int err = link_as(candidate);
    if (err == 0) {
      drop();
      return Placed{std::move(candidate), false};
    }
    if (err != EEXIST) return os_failure(err);
    const Look look = look_at(target_, candidate, fd_.get());
    if (look.what == Occupant::kSame) {
      // The identical occupant is kept and this file dropped, so the caller gets the occupant's
      // name with shared set.
      drop();
      return Placed{std::move(candidate), true};
    }
    if (look.what == Occupant::kFailed) return os_failure(look.err);
    candidate = numbered_name(name, n);
  }
}

std::expected<void, std::string> StagedFile::replace(const std::string& name) {
  if (temp_name_.empty()) {
    // A nameless file gets a unique name first, which rename then moves.
    std::string temp = ".part-" + new_id();
    if (int err = link_as(temp); err != 0) return os_failure(err);
    // renameat replaces an existing name in one step, so the name never holds nothing or a partial
    // file. On failure the temporary link is removed and the nameless file stays staged.
    if (::renameat(target_, temp.c_str(), target_, name.c_str()) != 0) {
      const int err = errno;
      ::unlinkat(target_, temp.c_str(), 0);
      return os_failure(err);
    }
  } else if (::renameat(staging_, temp_name_.c_str(), target_, name.c_str()) != 0) {
    return os_failure(errno);
  }
  // Marking the file placed keeps drop and the destructor from unlinking anything after the rename
  // has moved the name away.
  placed_ = true;
  return {};
}

}  // namespace kelvane
