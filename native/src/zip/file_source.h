// Positioned reads from an open archive file, and a reader over one byte
// range of it (an entry's compressed data) with a fixed buffer.
// A File's reads (pread) may run on several threads at once; a BufferPool
// and a RangeReader belong to one thread. A File outlives every RangeReader
// made over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/unique_fd.h"
#include "zip/zip_error.h"

namespace kelvane::zip {

// Owns one file descriptor open for reading.
class File {
 public:
  // Takes ownership of `fd`, which must be open for reading.
  explicit File(int fd) : fd_(fd) {}

  // The file's size in bytes, or "i/o error: ..." when it can't be read.
  Result<uint64_t> size() const;

  // Reads exactly out.size() bytes at `offset`. A read failure or a file
  // that ends early is "i/o error: ...".
  Result<void> read_at(uint64_t offset, std::span<uint8_t> out) const;

  // Reads up to out.size() bytes at `offset`; returns the count (0 at the
  // end of the file) or "i/o error: ...".
  Result<size_t> read_some_at(uint64_t offset, std::span<uint8_t> out) const;

 private:
  Fd fd_;
};

// Input buffers kept for reuse, so that reading entry after entry doesn't
// allocate (and fault in) fresh memory for each one. Not thread-safe.
class BufferPool {
 public:
  static constexpr size_t kBufferSize = 256 * 1024;

  // A buffer of kBufferSize bytes (contents unspecified).
  std::unique_ptr<uint8_t[]> take();
  void give(std::unique_ptr<uint8_t[]> buffer);

 private:
  std::unique_ptr<uint8_t[]> spare_;
};

// Reads the bytes [offset, offset + length) of a file in order.
class RangeReader {
 public:
  static constexpr size_t kBufferSize = BufferPool::kBufferSize;

  // `pool` (may be null) lends the buffer and outlives the reader.
  RangeReader(const File* file, uint64_t offset, uint64_t length, BufferPool* pool = nullptr);
  ~RangeReader();
  RangeReader(const RangeReader&) = delete;
  RangeReader& operator=(const RangeReader&) = delete;

  // The next buffered chunk of the range; empty once the range is used up.
  // The span stays valid until the next call.
  Result<std::span<const uint8_t>> next();

  // Reads up to out.size() bytes of the range straight into `out`, without
  // the buffer; 0 once the range is used up.
  Result<size_t> read_into(std::span<uint8_t> out);

  uint64_t remaining() const { return remaining_; }

 private:
  const File* file_;
  BufferPool* pool_;
  uint64_t position_;
  uint64_t remaining_;
  std::unique_ptr<uint8_t[]> buffer_;
};

}  // namespace kelvane::zip
