// Bzip2 (method 12) through libbz2's streaming decompressor.
#include <bzlib.h>

#include <climits>
#include <cstring>
#include <memory>

#include "zip/decoder.h"

namespace kelvane::zip {

namespace {

class Bzip2Decoder final : public Decoder {
 public:
  // Zeroing the stream leaves bzalloc, bzfree and opaque null, which tells libbz2 to use its
  // default allocator.
  explicit Bzip2Decoder(RangeReader* source) : source_(source) {
    std::memset(&stream_, 0, sizeof stream_);
  }
  // BZ2_bzDecompressEnd is called only when init succeeded, because a stream that was never set up
  // must not be ended.
  ~Bzip2Decoder() override {
    if (initialised_) BZ2_bzDecompressEnd(&stream_);
  }

  // The arguments are verbosity 0 and small = 0, so libbz2 uses its normal, faster decompression
  // and not the low-memory mode.
  Result<void> init() {
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK)
      return unsupported("bzip2 decoder could not start");
    initialised_ = true;
    return {};
  }

  Result<size_t> read(std::span<uint8_t> out) override {
    while (true) {
      // Once the stream has ended, every later call returns 0, and any source bytes after the end
      // are ignored.
      if (ended_) return size_t{0};
      // New input is fetched only when the previous chunk is fully used, and an empty chunk marks
      // the end of the source.
      if (stream_.avail_in == 0 && !source_done_) {
        auto chunk = source_->next();
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->empty()) {
          source_done_ = true;
        } else {
          stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(chunk->data()));
          stream_.avail_in = static_cast<unsigned>(chunk->size());
        }
      }
      stream_.next_out = reinterpret_cast<char*>(out.data());
      // avail_out is an unsigned int, so a larger span is offered in pieces of UINT_MAX.
      stream_.avail_out = static_cast<unsigned>(out.size() > UINT_MAX ? UINT_MAX : out.size());
      const unsigned before = stream_.avail_out;
      const int rc = BZ2_bzDecompress(&stream_);
      if (rc == BZ_STREAM_END)
        ended_ = true;
      else if (rc != BZ_OK)
        return corrupt_data();
      const size_t produced = before - stream_.avail_out;
      // A call that uses input but produces no output goes round the loop again. The stream is
      // truncated only when the source is exhausted, no input is left and the end marker was never
      // seen.
      if (produced > 0) return produced;
      if (!ended_ && stream_.avail_in == 0 && source_done_) return truncated_data();
    }
  }

 private:
  RangeReader* source_;
  bz_stream stream_;
  bool initialised_ = false;
  bool source_done_ = false;
  bool ended_ = false;
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_bzip2_decoder(RangeReader* source) {
  auto decoder = std::make_unique<Bzip2Decoder>(source);
  if (auto ok = decoder->init(); !ok) return std::unexpected(ok.error());
  return decoder;
}

}  // namespace kelvane::zip
