// Zstandard (method 93) through libzstd's streaming decompressor. The
// entry's data may hold several frames; it ends with the compressed range.
#include <zstd.h>

#include <memory>

#include "zip/decoder.h"

namespace kelvane::zip {

namespace {

// Pulls compressed chunks from the RangeReader only when the current one is used up and feeds them
// to one libzstd context for the whole entry. An empty chunk from next() marks the end of the
// compressed range, so several frames in a row decode as one stream.
class ZstdDecoder final : public Decoder {
 public:
  explicit ZstdDecoder(RangeReader* source) : source_(source), ctx_(ZSTD_createDCtx()) {}
  ~ZstdDecoder() override { ZSTD_freeDCtx(ctx_); }

  // False when ZSTD_createDCtx failed; make_zstd_decoder checks it and returns an error, so read
  // never runs with a null context.
  bool valid() const { return ctx_ != nullptr; }

  Result<size_t> read(std::span<uint8_t> out) override {
    while (true) {
      if (input_.pos == input_.size && !source_done_) {
        auto chunk = source_->next();
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->empty()) {
          source_done_ = true;
        } else {
          input_ = ZSTD_inBuffer{chunk->data(), chunk->size(), 0};
        }
      }
      const bool input_done = input_.pos == input_.size && source_done_;
      // All input is consumed and no frame is half-decoded, so the entry ended cleanly; an empty
      // range also ends here with 0.
      if (input_done && !frame_open_) return size_t{0};
      ZSTD_outBuffer output{out.data(), out.size(), 0};
      const size_t rc = ZSTD_decompressStream(ctx_, &output, &input_);
      if (ZSTD_isError(rc)) return corrupt_data();
      // ZSTD_decompressStream returns 0 only when a frame is fully decoded and flushed, so any
      // other value means the current frame still owes data.
      frame_open_ = rc != 0;
      // A pass that produced nothing loops for more input instead of returning 0, which the caller
      // would take as the end of the data.
      if (output.pos > 0) return output.pos;
      // Nothing more will come: the last frame must be complete.
      if (input_done) return frame_open_ ? truncated_data() : Result<size_t>(size_t{0});
    }
  }

 private:
  RangeReader* source_;
  ZSTD_DCtx* ctx_;
  // pos == size means this chunk is used up and the next read must ask the source for another.
  ZSTD_inBuffer input_{nullptr, 0, 0};
  bool source_done_ = false;
  bool frame_open_ = false;
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_zstd_decoder(RangeReader* source) {
  auto decoder = std::make_unique<ZstdDecoder>(source);
  if (!decoder->valid()) return unsupported("zstd decoder could not start");
  return decoder;
}

}  // namespace kelvane::zip
