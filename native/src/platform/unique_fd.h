// The one owner of a file descriptor: move-only, closed on destruction.
// Header-only, so that the ZIP reader, the imaging module and the page's
// web-process extension use it without linking the platform library.
//
// Threading: an Fd belongs to one thread at a time.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace kelvane {

class Fd {
 public:
  // Takes ownership of `fd` (-1 for none).
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Closes the descriptor held before taking `other`'s.
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      (void)close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  // Closes now; returns the failure's errno, or 0.
  int close() {
    const int fd = std::exchange(fd_, -1);
    return (fd >= 0 && ::close(fd) != 0) ? errno : 0;
  }

 private:
  int fd_;
};

}  // namespace kelvane
