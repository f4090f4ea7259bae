// A ZIP archive read from an open file: the central directory is read once
// when the archive is opened, and entries are then opened by index, each
// giving a stream of its decompressed contents.
//
// Threading: an EntryStream belongs to one thread and refers to its
// Archive, which must outlive it. The Archive itself is read with positioned
// reads only, so several threads may open and read entries at once when
// each passes a BufferPool of its own; open_entry without one uses the
// Archive's pool and belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "zip/decoder.h"
#include "zip/file_source.h"
#include "zip/zip_error.h"

namespace kelvane::zip {

// What the central directory says about one entry.
struct EntryInfo {
  std::string name;      // decoded: UTF-8 (flag bit 11) or code page 437
  std::string raw_name;  // the bytes as stored
  bool is_dir = false;   // the stored name ends with "/" or "\"
  uint16_t version_made_by = 0;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t uncompressed_size = 0;
  uint64_t local_header_offset = 0;  // from the start of the archive data
  uint32_t external_attributes = 0;

  bool encrypted() const { return (flags & 0x0001u) != 0; }
  // A folder by its name, or by the DOS directory attribute that archivers
  // on MS-DOS and Windows set instead of a trailing slash.
  bool is_folder() const;
};

// The decompressed contents of one entry, checked against its CRC-32 and
// size once the data ends.
class EntryStream {
 public:
  EntryStream(EntryStream&&) noexcept = default;
  EntryStream& operator=(EntryStream&&) noexcept = default;

  // Writes up to out.size() (> 0) bytes and returns the count; 0 once the
  // whole entry has been read and found sound. Never gives more than the
  // declared uncompressed size: data beyond it is the size error at once. On failure: "Invalid
  // checksum" for a CRC-32 mismatch, "invalid Zip archive: ..." for damaged
  // data or a wrong size, "i/o error: ..." for a read failure.
  Result<size_t> read(std::span<uint8_t> out);

 private:
  friend class Archive;
  EntryStream(const EntryInfo* info, std::unique_ptr<RangeReader> source);

  const EntryInfo* info_;
  std::unique_ptr<RangeReader> source_;
  std::unique_ptr<Decoder> decoder_;
  uint64_t produced_ = 0;
  uint32_t crc_ = 0;
  bool finished_ = false;
};

class Archive {
 public:
  // Reads the central directory of the archive in `file`. On failure:
  // "invalid Zip archive: ..." (no end of central directory, a damaged
  // directory), "unsupported Zip archive: ..." (split archives) or
  // "i/o error: ...".
  static Result<Archive> open(File file);

  // Opens the file at `path` and reads it as above; a file that can't be
  // opened is "i/o error: ...".
  static Result<Archive> open_path(const std::string& path);

  Archive(Archive&&) noexcept = default;
  Archive& operator=(Archive&&) noexcept = default;

  size_t size() const { return entries_.size(); }
  const EntryInfo& entry(size_t index) const { return entries_[index]; }
  const std::string& comment() const { return comment_; }

  // Checks that no two entries' local headers and data share a byte, as in
  // archives built to make one compressed block count many times. On
  // failure: "unsupported Zip archive: overlapping entries", or the texts
  // of a local header that can't be read as open_entry gives them.
  Result<void> check_no_overlap() const;

  // Opens entry `index` (< size()) for reading. On failure: "unsupported Zip
  // archive: Password required to decrypt file" for an encrypted entry,
  // "unsupported Zip archive: ..." for a compression method not handled,
  // "invalid Zip archive: ..." when its local header is missing, disagrees
  // with the central directory or its data lies outside the file.
  Result<EntryStream> open_entry(size_t index) const { return open_entry(index, pool_.get()); }

  // As above, the input buffer lent by `pool` (which outlives the stream).
  Result<EntryStream> open_entry(size_t index, BufferPool* pool) const;

 private:
  // Where entry `index`'s data begins, from its local header.
  Result<uint64_t> data_offset(const EntryInfo& e) const;

  Archive(std::unique_ptr<File> file, uint64_t file_size, uint64_t base)
      : file_(std::move(file)),
        pool_(std::make_unique<BufferPool>()),
        file_size_(file_size),
        base_(base) {}

  std::unique_ptr<File> file_;
  std::unique_ptr<BufferPool> pool_;
  uint64_t file_size_ = 0;
  uint64_t base_ = 0;  // bytes in front of the archive data (self-extractors)
  std::vector<EntryInfo> entries_;
  std::string comment_;

  friend class DirectoryReader;
};

}  // namespace kelvane::zip
