// Positioned reads with pread(2), so no shared file offset is involved.
#include "zip/file_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kelvane::zip {

namespace {

// Formats an errno value as the system message plus its number, for example strerror(4) followed
// by " (os error 4)".
std::string errno_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

}  // namespace

Result<uint64_t> File::size() const {
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) return io_error(errno_text(errno));
  // st_size is a signed off_t; a negative value is refused before the cast to uint64_t would turn
  // it into a huge size.
  if (st.st_size < 0) return io_error("negative file size");
  return static_cast<uint64_t>(st.st_size);
}

Result<size_t> File::read_some_at(uint64_t offset, std::span<uint8_t> out) const {
  if (out.empty()) return size_t{0};
  // An offset above INT64_MAX cannot be passed as off_t, so it reads as end of file; read_at then
  // reports "failed to fill whole buffer".
  if (offset > static_cast<uint64_t>(INT64_MAX)) return size_t{0};
  while (true) {
    const ssize_t n = ::pread(fd_.get(), out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<size_t>(n);
    // A read interrupted by a signal is retried at the same offset; any other failure is returned.
    if (errno != EINTR) return io_error(errno_text(errno));
  }
}

Result<void> File::read_at(uint64_t offset, std::span<uint8_t> out) const {
  size_t done = 0;
  while (done < out.size()) {
    auto n = read_some_at(offset + done, out.subspan(done));
    if (!n) return std::unexpected(n.error());
    // A zero count here means the file ended before `out` was filled.
    if (*n == 0) return io_error("failed to fill whole buffer");
    done += *n;
  }
  return {};
}

std::unique_ptr<uint8_t[]> BufferPool::take() {
  // At most one buffer is kept: give() stores the first buffer handed back and lets any further
  // one be freed.
  if (spare_) return std::move(spare_);
  return std::unique_ptr<uint8_t[]>(new uint8_t[kBufferSize]);
}

void BufferPool::give(std::unique_ptr<uint8_t[]> buffer) {
  if (!spare_) spare_ = std::move(buffer);
}

RangeReader::RangeReader(const File* file, uint64_t offset, uint64_t length, BufferPool* pool)
    : file_(file), pool_(pool), position_(offset), remaining_(length) {}

RangeReader::~RangeReader() {
  // The buffer goes back to the pool so the next reader over this pool can reuse it.
  if (pool_ && buffer_) pool_->give(std::move(buffer_));
}

Result<std::span<const uint8_t>> RangeReader::next() {
  if (remaining_ == 0) return std::span<const uint8_t>();
  // The buffer is taken lazily, so a reader that only uses read_into() never holds one.
  if (!buffer_)
    buffer_ = pool_ ? pool_->take() : std::unique_ptr<uint8_t[]>(new uint8_t[kBufferSize]);
  // For example, with 1000 bytes left only 1000 are read; with 1 MiB left, one buffer of 256 KiB.
  const size_t want = remaining_ < kBufferSize ? static_cast<size_t>(remaining_) : kBufferSize;
  auto n = file_->read_some_at(position_, std::span<uint8_t>(buffer_.get(), want));
  if (!n) return std::unexpected(n.error());
  // Zero while bytes of the range remain means the file is shorter than the range.
  if (*n == 0) return io_error("failed to fill whole buffer");
  position_ += *n;
  remaining_ -= *n;
  return std::span<const uint8_t>(buffer_.get(), *n);
}

// Shares position_ and remaining_ with next(), so mixing the two calls still reads the range in
// order.
Result<size_t> RangeReader::read_into(std::span<uint8_t> out) {
  if (remaining_ == 0 || out.empty()) return size_t{0};
  const size_t want = remaining_ < out.size() ? static_cast<size_t>(remaining_) : out.size();
  auto n = file_->read_some_at(position_, out.first(want));
  if (!n) return std::unexpected(n.error());
  if (*n == 0) return io_error("failed to fill whole buffer");
  position_ += *n;
  remaining_ -= *n;
  return *n;
}

}  // namespace kelvane::zip
