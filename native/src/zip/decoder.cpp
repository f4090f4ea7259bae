// Picks the decoder for a method; the stored "decoder" copies the range.
#include "zip/decoder.h"

namespace kelvane::zip {

namespace {

// A stored entry's bytes are already its contents, so each read is passed straight to the range
// reader.
class StoredDecoder final : public Decoder {
 public:
  explicit StoredDecoder(RangeReader* source) : source_(source) {}
  Result<size_t> read(std::span<uint8_t> out) override { return source_->read_into(out); }

 private:
  RangeReader* source_;
};

}  // namespace

// Accepts exactly the seven Method values. make_decoder's switch must list the same set, or a
// method accepted here would get "not supported" there.
bool is_supported_method(uint16_t method) {
  switch (method) {
    case kStored:
    case kDeflate:
    case kDeflate64:
    case kBzip2:
    case kLzma:
    case kZstd:
    case kXz: return true;
    default: return false;
  }
}

std::unique_ptr<Decoder> make_stored_decoder(RangeReader* source) {
  return std::make_unique<StoredDecoder>(source);
}

// Only LZMA receives the params. The stored and Deflate64 builders return plain pointers, which
// convert into the Result.
Result<std::unique_ptr<Decoder>> make_decoder(const DecoderParams& params, RangeReader* source) {
  switch (params.method) {
    case kStored: return make_stored_decoder(source);
    case kDeflate: return make_inflate_decoder(source);
    case kDeflate64: return make_deflate64_decoder(source);
    case kBzip2: return make_bzip2_decoder(source);
    case kLzma: return make_lzma_decoder(source, params);
    case kZstd: return make_zstd_decoder(source);
    case kXz: return make_xz_decoder(source);
    default: return unsupported("Compression method not supported");
  }
}

}  // namespace kelvane::zip
