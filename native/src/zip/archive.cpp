// Reading the central directory (with the ZIP64 records and extra fields)
// and opening entries by index.
#include "zip/archive.h"

#include <fcntl.h>
#include <isa-l/crc.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "zip/name_decoding.h"

namespace kelvane::zip {

namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

constexpr size_t kEndSize = 22;
constexpr size_t kZip64EndSize = 56;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kMaxCommentSize = 0xFFFF;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t{u16(p)} | uint32_t{u16(p + 2)} << 16; }
uint64_t u64(const uint8_t* p) { return uint64_t{u32(p)} | uint64_t{u32(p + 4)} << 32; }

// Where the central directory lies, as the end records give it.
struct DirectoryLocation {
  uint64_t offset = 0;  // as recorded, before adding the base
  uint64_t size = 0;
  uint64_t end = 0;  // file offset of the record that follows it
  std::string comment;
};

// Applies a ZIP64 extended-information extra field (id 0x0001): each value
// whose 32-bit field is saturated follows in order.
Result<void> apply_zip64_extra(const uint8_t* p, size_t len, uint32_t raw_uncompressed,
                               uint32_t raw_compressed, uint32_t raw_offset, EntryInfo& e) {
  size_t at = 0;
  auto take = [&](uint64_t& field) -> Result<void> {
    if (at + 8 > len) return invalid("corrupt ZIP64 extra field");
    field = u64(p + at);
    at += 8;
    return {};
  };
  if (raw_uncompressed == 0xFFFFFFFF) {
    if (auto ok = take(e.uncompressed_size); !ok) return ok;
  }
  if (raw_compressed == 0xFFFFFFFF) {
    if (auto ok = take(e.compressed_size); !ok) return ok;
  }
  if (raw_offset == 0xFFFFFFFF) {
    if (auto ok = take(e.local_header_offset); !ok) return ok;
  }
  return {};
}

// Parses the extra fields of a central header; a field that runs past the
// end of the extra area is a damaged directory.
Result<void> parse_extra(const uint8_t* p, size_t len, uint32_t raw_uncompressed,
                         uint32_t raw_compressed, uint32_t raw_offset, EntryInfo& e) {
  size_t at = 0;
  while (len - at >= 4) {
    const uint16_t id = u16(p + at);
    const uint16_t size = u16(p + at + 2);
    if (size > len - at - 4) return invalid("corrupt extra field");
    if (id == 0x0001) {
      if (auto ok =
              apply_zip64_extra(p + at + 4, size, raw_uncompressed, raw_compressed, raw_offset, e);
          !ok) {
        return ok;
      }
    }
    at += 4 + size;
  }
  return {};
}

Result<std::vector<EntryInfo>> parse_directory(std::span<const uint8_t> cd) {
  std::vector<EntryInfo> entries;
  size_t at = 0;
  while (at < cd.size()) {
    if (cd.size() - at < kCentralHeaderSize) return invalid("truncated central directory");
    const uint8_t* h = cd.data() + at;
    if (u32(h) != kCentralSignature) return invalid("bad central directory signature");
    const size_t name_len = u16(h + 28), extra_len = u16(h + 30), comment_len = u16(h + 32);
    if (cd.size() - at - kCentralHeaderSize < name_len + extra_len + comment_len) {
      return invalid("truncated central directory");
    }
    EntryInfo e;
    e.version_made_by = u16(h + 4);
    e.flags = u16(h + 8);
    e.method = u16(h + 10);
    e.crc32 = u32(h + 16);
    const uint32_t raw_compressed = u32(h + 20), raw_uncompressed = u32(h + 24),
                   raw_offset = u32(h + 42);
    e.compressed_size = raw_compressed;
    e.uncompressed_size = raw_uncompressed;
    e.local_header_offset = raw_offset;
    e.external_attributes = u32(h + 38);
    const uint8_t* name = h + kCentralHeaderSize;
    e.raw_name.assign(reinterpret_cast<const char*>(name), name_len);
    e.name = decode_entry_name(e.raw_name, e.flags);
    e.is_dir = !e.raw_name.empty() && (e.raw_name.back() == '/' || e.raw_name.back() == '\\');
    if (auto ok = parse_extra(name + name_len, extra_len, raw_uncompressed, raw_compressed,
                              raw_offset, e);
        !ok) {
      return std::unexpected(ok.error());
    }
    entries.push_back(std::move(e));
    at += kCentralHeaderSize + name_len + extra_len + comment_len;
  }
  return entries;
}

// Reads the ZIP64 end record that a locator right before the end record at
// `end_at` points to. None when there is no locator, or when what looks like
// one doesn't lead to a ZIP64 end record (such bytes may belong to a name).
Result<std::optional<DirectoryLocation>> read_zip64_end(const File& file, uint64_t end_at) {
  if (end_at < kZip64LocatorSize + kZip64EndSize) return std::optional<DirectoryLocation>();
  uint8_t locator[kZip64LocatorSize];
  if (auto ok = file.read_at(end_at - kZip64LocatorSize, locator); !ok)
    return std::unexpected(ok.error());
  if (u32(locator) != kZip64LocatorSignature) return std::optional<DirectoryLocation>();
  // The record normally sits right before the locator; its recorded offset
  // differs from that position by the bytes in front of the archive.
  uint64_t record_at = end_at - kZip64LocatorSize - kZip64EndSize;
  uint8_t record[kZip64EndSize];
  if (auto ok = file.read_at(record_at, record); !ok) return std::unexpected(ok.error());
  if (u32(record) != kZip64EndSignature) {
    const uint64_t recorded = u64(locator + 8);
    if (recorded > record_at) return std::optional<DirectoryLocation>();
    if (auto ok = file.read_at(recorded, record); !ok) return std::unexpected(ok.error());
    if (u32(record) != kZip64EndSignature) return std::optional<DirectoryLocation>();
    record_at = recorded;
  }
  if (u32(locator + 4) != 0 || u32(record + 16) != 0 || u32(record + 20) != 0) {
    return unsupported("split or multi-disk archives are not supported");
  }
  DirectoryLocation loc;
  loc.size = u64(record + 40);
  loc.offset = u64(record + 48);
  loc.end = record_at;
  return std::optional<DirectoryLocation>(loc);
}

// Reads the directory described by the end record at `end_at` (whose bytes
// are `end`, with `available` bytes after it in the file).
Result<std::pair<DirectoryLocation, uint64_t>> locate_directory(const File& file, uint64_t end_at,
                                                                const uint8_t* end,
                                                                size_t available) {
  const size_t comment_len = u16(end + 20);
  if (comment_len > available - kEndSize)
    return invalid("end of central directory comment out of range");
  DirectoryLocation loc;
  loc.comment.assign(reinterpret_cast<const char*>(end + kEndSize), comment_len);
  auto zip64 = read_zip64_end(file, end_at);
  if (!zip64) return std::unexpected(zip64.error());
  if (*zip64) {
    (*zip64)->comment = std::move(loc.comment);
    loc = std::move(**zip64);
  } else {
    if (u16(end + 4) != 0 || u16(end + 6) != 0) {
      return unsupported("split or multi-disk archives are not supported");
    }
    loc.size = u32(end + 12);
    loc.offset = u32(end + 16);
    loc.end = end_at;
  }
  // Bytes in front of the archive (a self-extractor stub) shift every
  // recorded offset; the directory ends where the end records begin.
  if (loc.size > loc.end || loc.offset > loc.end - loc.size)
    return invalid("bad offset for central directory");
  const uint64_t base = loc.end - loc.size - loc.offset;
  return std::pair(std::move(loc), base);
}

std::string errno_text(int err) {
  return std::string(std::strerror(err)) + " (os error " + std::to_string(err) + ")";
}

}  // namespace

class DirectoryReader {
 public:
  static Result<Archive> read(File file) {
    auto file_size = file.size();
    if (!file_size) return std::unexpected(file_size.error());
    if (*file_size < kEndSize) return invalid("could not find central directory end");
    const size_t tail_len =
        static_cast<size_t>(std::min<uint64_t>(*file_size, kEndSize + kMaxCommentSize));
    const uint64_t tail_at = *file_size - tail_len;
    std::vector<uint8_t> tail(tail_len);
    if (auto ok = file.read_at(tail_at, tail); !ok) return std::unexpected(ok.error());

    // The last end record whose directory reads cleanly wins; the error of
    // the last candidate is reported when none does.
    std::optional<std::string> first_error;
    for (size_t pos = tail_len - kEndSize + 1; pos-- > 0;) {
      if (u32(tail.data() + pos) != kEndSignature) continue;
      auto archive =
          read_at_end(file, *file_size, tail_at + pos, tail.data() + pos, tail_len - pos);
      if (archive) return archive;
      if (!first_error) first_error = archive.error();
    }
    if (first_error) return std::unexpected(*first_error);
    return invalid("could not find central directory end");
  }

 private:
  static Result<Archive> read_at_end(File& file, uint64_t file_size, uint64_t end_at,
                                     const uint8_t* end, size_t available) {
    auto located = locate_directory(file, end_at, end, available);
    if (!located) return std::unexpected(located.error());
    auto& [loc, base] = *located;
    std::vector<uint8_t> cd(static_cast<size_t>(loc.size));
    if (auto ok = file.read_at(base + loc.offset, cd); !ok) return std::unexpected(ok.error());
    auto entries = parse_directory(cd);
    if (!entries) return std::unexpected(entries.error());
    // Only entries from the file we were handed: the caller keeps using it.
    Archive archive(std::make_unique<File>(std::move(file)), file_size, base);
    archive.entries_ = std::move(*entries);
    archive.comment_ = std::move(loc.comment);
    return archive;
  }
};

Result<Archive> Archive::open(File file) { return DirectoryReader::read(std::move(file)); }

Result<Archive> Archive::open_path(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return io_error(errno_text(errno));
  return open(File(fd));
}

bool EntryInfo::is_folder() const {
  if (is_dir) return true;
  // Hosts whose low attribute byte holds DOS attributes: MS-DOS/FAT, OS/2
  // HPFS, Windows NTFS and VFAT.
  const unsigned host = version_made_by >> 8;
  const bool dos_attributes = host == 0 || host == 6 || host == 10 || host == 14;
  return dos_attributes && (external_attributes & 0x10u) != 0;
}

Result<uint64_t> Archive::data_offset(const EntryInfo& e) const {
  const uint64_t local_at = base_ + e.local_header_offset;
  if (local_at < base_ || local_at > file_size_ || file_size_ - local_at < kLocalHeaderSize) {
    return invalid("local file header out of range");
  }
  uint8_t local[kLocalHeaderSize];
  if (auto ok = file_->read_at(local_at, local); !ok) return std::unexpected(ok.error());
  if (u32(local) != kLocalSignature) return invalid("bad local file header signature");
  if (u16(local + 8) != e.method)
    return invalid("local file header disagrees with central directory");
  const uint64_t data_at = local_at + kLocalHeaderSize + u16(local + 26) + u16(local + 28);
  if (data_at > file_size_ || file_size_ - data_at < e.compressed_size) {
    return invalid("entry data out of range");
  }
  return data_at;
}

Result<void> Archive::check_no_overlap() const {
  // [local header, end of data) of every entry, in file order.
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  spans.reserve(entries_.size());
  for (const EntryInfo& e : entries_) {
    auto data_at = data_offset(e);
    if (!data_at) return std::unexpected(data_at.error());
    spans.emplace_back(base_ + e.local_header_offset, *data_at + e.compressed_size);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first < spans[i - 1].second) return unsupported("overlapping entries");
  }
  return {};
}

Result<EntryStream> Archive::open_entry(size_t index, BufferPool* pool) const {
  const EntryInfo& e = entries_[index];
  if (e.encrypted()) return unsupported(kPasswordRequired);
  if (!is_supported_method(e.method)) return unsupported("Compression method not supported");
  auto data_at = data_offset(e);
  if (!data_at) return std::unexpected(data_at.error());

  // A stored entry holds its contents as they are: no more than the
  // recorded size is taken, so extra bytes show up as a checksum mismatch.
  const uint64_t length =
      e.method == kStored ? std::min(e.compressed_size, e.uncompressed_size) : e.compressed_size;
  EntryStream stream(&e, std::make_unique<RangeReader>(file_.get(), *data_at, length, pool));
  DecoderParams params{e.method, e.flags, e.uncompressed_size};
  auto decoder = make_decoder(params, stream.source_.get());
  if (!decoder) return std::unexpected(decoder.error());
  stream.decoder_ = std::move(*decoder);
  return stream;
}

EntryStream::EntryStream(const EntryInfo* info, std::unique_ptr<RangeReader> source)
    : info_(info), source_(std::move(source)) {}

Result<size_t> EntryStream::read(std::span<uint8_t> out) {
  if (finished_ || out.empty()) return size_t{0};
  const uint64_t left = info_->uncompressed_size - produced_;
  if (left == 0) {
    // Declared size reached: one byte more is the size error, and nothing
    // of it is handed out.
    uint8_t probe;
    auto extra = decoder_->read(std::span<uint8_t>(&probe, 1));
    if (!extra) return extra;
    finished_ = true;
    if (*extra > 0) return invalid("entry size does not match the central directory");
    if (crc_ != info_->crc32) return std::unexpected(std::string(kInvalidChecksum));
    return size_t{0};
  }
  if (out.size() > left) out = out.first(static_cast<size_t>(left));
  auto n = decoder_->read(out);
  if (!n) return n;
  if (*n > 0) {
    produced_ += *n;
    crc_ = crc32_gzip_refl(crc_, out.data(), *n);
    return n;
  }
  finished_ = true;
  if (crc_ != info_->crc32) return std::unexpected(std::string(kInvalidChecksum));
  return invalid("entry size does not match the central directory");
}

}  // namespace kelvane::zip
