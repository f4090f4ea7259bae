// The decompressors behind an entry stream: each turns the compressed bytes
// of one entry, pulled from a RangeReader, into plain bytes on demand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "zip/file_source.h"
#include "zip/zip_error.h"

namespace kelvane::zip {

// Compression methods the reader handles.
enum Method : uint16_t {
  kStored = 0,
  kDeflate = 8,
  kDeflate64 = 9,
  kBzip2 = 12,
  kLzma = 14,
  kZstd = 93,
  kXz = 95,
};

bool is_supported_method(uint16_t method);

class Decoder {
 public:
  virtual ~Decoder() = default;
  // Writes up to out.size() (> 0) decompressed bytes into `out` and returns
  // the count; 0 means the compressed stream has ended. A damaged stream is
  // "invalid Zip archive: ...", a read failure "i/o error: ...".
  virtual Result<size_t> read(std::span<uint8_t> out) = 0;
};

// What a decoder may need to know of its entry besides the data.
struct DecoderParams {
  uint16_t method = 0;
  uint16_t flags = 0;
  uint64_t uncompressed_size = 0;
};

// A decoder for `params.method` reading from `source` (which it keeps a
// pointer to). The method must be supported. Fails when the decoder can't be
// set up (an LZMA header that is damaged, no memory).
Result<std::unique_ptr<Decoder>> make_decoder(const DecoderParams& params, RangeReader* source);

// The individual decoders, one source file each.
std::unique_ptr<Decoder> make_stored_decoder(RangeReader* source);
Result<std::unique_ptr<Decoder>> make_inflate_decoder(RangeReader* source);
std::unique_ptr<Decoder> make_deflate64_decoder(RangeReader* source);
Result<std::unique_ptr<Decoder>> make_bzip2_decoder(RangeReader* source);
Result<std::unique_ptr<Decoder>> make_lzma_decoder(RangeReader* source,
                                                   const DecoderParams& params);
Result<std::unique_ptr<Decoder>> make_xz_decoder(RangeReader* source);
Result<std::unique_ptr<Decoder>> make_zstd_decoder(RangeReader* source);

// The text of a corrupt compressed stream.
inline std::unexpected<std::string> corrupt_data() { return invalid("corrupt compressed data"); }
inline std::unexpected<std::string> truncated_data() {
  return invalid("compressed data ends early");
}

}  // namespace kelvane::zip
