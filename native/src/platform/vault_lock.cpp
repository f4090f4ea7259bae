/*
 * Opens or creates the vault's .lock file and takes an exclusive, non-blocking flock on it,
 * keeping the descriptor inside the returned VaultLock.
 */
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
  Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!fd.ok()) return std::unexpected(VaultLockFailure{false, os_error_text(errno)});
  int rc;
  // A signal that interrupts flock causes a retry. Only EWOULDBLOCK marks the lock as held by
  // another process.
  do rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int err = errno;
    return std::unexpected(VaultLockFailure{err == EWOULDBLOCK, os_error_text(err)});
  }
  return VaultLock(std::move(fd));
}

}  // namespace kelvane
