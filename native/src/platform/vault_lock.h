// The lock that keeps one running application per vault: an exclusive lock
// on the file ".lock" in the vault folder, held while the process lives. The
// kernel drops it when the process ends, however it ends, so a killed
// application never leaves the vault locked. The descriptor is not inherited
// by the programs the application starts. Not thread-safe; the main thread
// takes it once at start-up.
#pragma once

#include <expected>
#include <string>
#include <utility>

#include "platform/unique_fd.h"

namespace kelvane {

struct VaultLockFailure {
  bool busy = false;  // another process holds the lock
  std::string text;   // why it could not be taken
};

class VaultLock {
 public:
  // Takes the lock on `vault`/.lock (creating the file) without waiting. On
  // success the lock is held until the object is destroyed. On failure
  // `busy` is set when another process holds it; otherwise the file could
  // not be opened or locked, and `text` says why.
  static std::expected<VaultLock, VaultLockFailure> try_take(const std::string& vault);

 private:
  explicit VaultLock(Fd fd) : fd_(std::move(fd)) {}
  Fd fd_;
};

}  // namespace kelvane
