#include "platform/vault_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"

namespace kelvane {

std::expected<VaultLock, VaultLockFailure> VaultLock::try_take(const std::string& vault) {
  const std::string path = join_path(vault, ".lock");
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return std::unexpected(VaultLockFailure{false, os_error_text(errno)});
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    ::close(fd);
    return std::unexpected(VaultLockFailure{err == EWOULDBLOCK, os_error_text(err)});
  }
  return VaultLock(fd);
}

VaultLock::VaultLock(VaultLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

VaultLock& VaultLock::operator=(VaultLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

VaultLock::~VaultLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace kelvane
