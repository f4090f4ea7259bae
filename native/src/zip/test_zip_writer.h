// A tiny ZIP writer for tests: builds archives byte by byte so that tests
// can make exactly the oddities they need (wrong CRCs, ZIP64 fields, bytes in
// front, names with any bytes). Test code only.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::zip::testing {

struct TestEntry {
  std::string name;
  std::string data;     // the plain contents
  uint16_t method = 0;  // 0 stored, 8 deflate (zlib) unless `raw` is given
  std::string raw;      // the compressed bytes as stored, when not empty
  uint16_t flags = 0;
  std::optional<uint32_t> crc;           // overrides the computed CRC-32
  std::optional<uint16_t> local_method;  // a local header that disagrees
  bool zip64 = false;                    // sizes and offset through the ZIP64 extra field
  uint32_t external_attributes = 0;
  uint16_t version_made_by = 20;
  std::optional<uint32_t> declared_size;   // overrides the uncompressed size in both headers
  std::optional<uint32_t> central_offset;  // the central record points here instead
};

inline void put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
inline void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}

inline std::string raw_deflate(const std::string& data) {
  z_stream s{};
  deflateInit2(&s, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&s, data.size()) + 16, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

inline uint32_t crc_of(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// The whole archive: optional `prefix` bytes, local headers with data, the
// central directory and the end record (with `comment`).
inline std::string build_zip(const std::vector<TestEntry>& entries, const std::string& prefix = "",
                             const std::string& comment = "") {
  std::string out = prefix;
  std::string central;
  for (const auto& e : entries) {
    const std::string packed = !e.raw.empty()  ? e.raw
                               : e.method == 8 ? raw_deflate(e.data)
                                               : e.data;
    const uint32_t crc = e.crc ? *e.crc : crc_of(e.data);
    const uint64_t offset = out.size() - prefix.size();
    std::string extra;
    if (e.zip64) {
      put16(extra, 0x0001);
      put16(extra, 24);
      put64(extra, e.data.size());
      put64(extra, packed.size());
      put64(extra, offset);
    }
    const uint32_t small_usize =
        e.zip64 ? 0xFFFFFFFF
                : (e.declared_size ? *e.declared_size : static_cast<uint32_t>(e.data.size()));
    const uint32_t small_csize = e.zip64 ? 0xFFFFFFFF : static_cast<uint32_t>(packed.size());
    const uint32_t small_offset =
        e.zip64 ? 0xFFFFFFFF
                : (e.central_offset ? *e.central_offset : static_cast<uint32_t>(offset));

    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.local_method ? *e.local_method : e.method);
    put32(out, 0);
    put32(out, crc);
    put32(out, small_csize);
    put32(out, small_usize);
    put16(out, static_cast<uint32_t>(e.name.size()));
    put16(out, static_cast<uint32_t>(extra.size()));
    out += e.name;
    out += extra;
    out += packed;

    put32(central, 0x02014b50);
    put16(central, e.version_made_by);
    put16(central, 20);
    put16(central, e.flags);
    put16(central, e.method);
    put32(central, 0);
    put32(central, crc);
    put32(central, small_csize);
    put32(central, small_usize);
    put16(central, static_cast<uint32_t>(e.name.size()));
    put16(central, static_cast<uint32_t>(extra.size()));
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, e.external_attributes);
    put32(central, small_offset);
    central += e.name + extra;
  }
  const uint64_t cd_offset = out.size() - prefix.size();
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(central.size()));
  put32(out, static_cast<uint32_t>(cd_offset));
  put16(out, static_cast<uint32_t>(comment.size()));
  out += comment;
  return out;
}

}  // namespace kelvane::zip::testing
