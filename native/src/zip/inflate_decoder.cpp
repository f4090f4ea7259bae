// Deflate (method 8) through ISA-L's streaming raw inflater.
#include <isa-l/igzip_lib.h>

#include <memory>

#include "zip/decoder.h"

namespace kelvane::zip {

namespace {

class InflateDecoder final : public Decoder {
 public:
  // The state is allocated on the heap, and ISAL_DEFLATE selects raw deflate data with no gzip or
  // zlib wrapper.
  explicit InflateDecoder(RangeReader* source) : source_(source), state_(new inflate_state) {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_DEFLATE;
    state_->hist_bits = 0;
  }

  Result<size_t> read(std::span<uint8_t> out) override {
    while (true) {
      // The stream is over only once the final block is decoded and the inflater's internal output
      // buffer has been handed out completely.
      if (state_->block_state == ISAL_BLOCK_FINISH &&
          state_->tmp_out_valid == state_->tmp_out_processed) {
        return size_t{0};
      }
      // New input is fetched only after the previous chunk is fully consumed, since the chunk's
      // span is replaced by the next call to next().
      if (state_->avail_in == 0 && !source_done_) {
        auto chunk = source_->next();
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->empty()) {
          source_done_ = true;
        } else {
          state_->next_in = const_cast<uint8_t*>(chunk->data());
          state_->avail_in = static_cast<uint32_t>(chunk->size());
        }
      }
      state_->next_out = out.data();
      // avail_out is 32-bit, so a larger span is clamped.
      state_->avail_out = static_cast<uint32_t>(out.size() > UINT32_MAX ? UINT32_MAX : out.size());
      const uint32_t before = state_->avail_out;
      const int rc = isal_inflate(state_.get());
      if (rc < 0) return corrupt_data();
      const size_t produced = before - state_->avail_out;
      if (produced > 0) return produced;
      // Finishing without output loops back so the check above can return 0.
      if (state_->block_state == ISAL_BLOCK_FINISH) continue;
      // No output, no input left and no final block means the data stopped early.
      if (state_->avail_in == 0 && source_done_) return truncated_data();
    }
  }

 private:
  RangeReader* source_;
  std::unique_ptr<inflate_state> state_;
  bool source_done_ = false;
};

}  // namespace

Result<std::unique_ptr<Decoder>> make_inflate_decoder(RangeReader* source) {
  return std::make_unique<InflateDecoder>(source);
}

}  // namespace kelvane::zip
