// LZMA (method 14) and XZ (method 95) through liblzma. An LZMA entry starts
// with its own small header: a version (2 bytes), the size of the properties
// (2 bytes, little-endian) and the LZMA1 properties (5 bytes); general-purpose
// flag bit 1 says the data ends with an end marker.
#include <lzma.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "zip/decoder.h"

namespace kelvane::zip {

namespace {

// XZ streams may ask for at most this much decoder memory.
constexpr uint64_t kXzMemoryLimit = uint64_t{1} << 30;

// Size of the LZMA1 properties in the entry's LZMA header.
constexpr size_t kLzmaPropsSize = 5;

// Shared driving of one lzma_stream over the source.
class LzmaStreamDecoder final : public Decoder {
 public:
  explicit LzmaStreamDecoder(RangeReader* source) : source_(source) {}
  ~LzmaStreamDecoder() override { lzma_end(&stream_); }

  lzma_stream* stream() { return &stream_; }

  // Input left over from reading the LZMA header.
  void set_pending(std::vector<uint8_t> pending) {
    pending_ = std::move(pending);
    stream_.next_in = pending_.data();
    stream_.avail_in = pending_.size();
  }

  Result<size_t> read(std::span<uint8_t> out) override {
    while (true) {
      if (ended_) return size_t{0};
      if (stream_.avail_in == 0 && !source_done_) {
        auto chunk = source_->next();
        if (!chunk) return std::unexpected(chunk.error());
        if (chunk->empty()) {
          source_done_ = true;
        } else {
          stream_.next_in = chunk->data();
          stream_.avail_in = chunk->size();
        }
      }
      stream_.next_out = out.data();
      stream_.avail_out = out.size();
      const lzma_ret rc = lzma_code(&stream_, source_done_ ? LZMA_FINISH : LZMA_RUN);
      const size_t produced = out.size() - stream_.avail_out;
      if (rc == LZMA_STREAM_END) {
        ended_ = true;
      } else if (rc == LZMA_MEMLIMIT_ERROR || rc == LZMA_MEM_ERROR) {
        return unsupported("LZMA dictionary too large");
      } else if (rc == LZMA_BUF_ERROR) {
        if (produced == 0) return truncated_data();
      } else if (rc != LZMA_OK) {
        return corrupt_data();
      }
      if (produced > 0) return produced;
      if (!ended_ && stream_.avail_in == 0 && source_done_) return truncated_data();
    }
  }

 private:
  RangeReader* source_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  std::vector<uint8_t> pending_;
  bool source_done_ = false;
  bool ended_ = false;
};

// Reads exactly `count` bytes from the start of the range into `out`,
// keeping whatever else the chunks held in `rest`.
Result<void> read_prefix(RangeReader* source, size_t count, std::vector<uint8_t>& out,
                         std::vector<uint8_t>& rest) {
  while (out.size() < count) {
    auto chunk = source->next();
    if (!chunk) return std::unexpected(chunk.error());
    if (chunk->empty()) return truncated_data();
    const size_t take = std::min(count - out.size(), chunk->size());
    out.insert(out.end(), chunk->begin(), chunk->begin() + static_cast<std::ptrdiff_t>(take));
    rest.insert(rest.end(), chunk->begin() + static_cast<std::ptrdiff_t>(take), chunk->end());
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<Decoder>> make_lzma_decoder(RangeReader* source,
                                                   const DecoderParams& params) {
  std::vector<uint8_t> header;
  std::vector<uint8_t> rest;
  if (auto ok = read_prefix(source, 4, header, rest); !ok) return std::unexpected(ok.error());
  const size_t props_size = header[2] | (header[3] << 8);
  if (props_size != kLzmaPropsSize) return invalid("bad LZMA header");
  std::vector<uint8_t> props(
      rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(rest.size(), props_size)));
  rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(props.size()));
  if (props.size() < props_size) {
    std::vector<uint8_t> more;
    if (auto ok = read_prefix(source, props_size - props.size(), more, rest); !ok)
      return std::unexpected(ok.error());
    props.insert(props.end(), more.begin(), more.end());
  }

  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_properties_decode(&filters[0], nullptr, props.data(), props.size()) != LZMA_OK) {
    return invalid("bad LZMA properties");
  }
  std::unique_ptr<lzma_options_lzma, decltype(&std::free)> options(
      static_cast<lzma_options_lzma*>(filters[0].options), &std::free);
  // No match can reach further back than the entry's own size, so a larger
  // dictionary than that would never be used.
  const uint64_t needed = std::max<uint64_t>(params.uncompressed_size, LZMA_DICT_SIZE_MIN);
  if (options->dict_size > needed) options->dict_size = static_cast<uint32_t>(needed);
  filters[0].id = LZMA_FILTER_LZMA1EXT;
  if (params.flags & 0x0002u) {
    lzma_set_ext_size(*options, UINT64_MAX);
    options->ext_flags = 0;
  } else {
    lzma_set_ext_size(*options, params.uncompressed_size);
    options->ext_flags = 0;
  }

  auto decoder = std::make_unique<LzmaStreamDecoder>(source);
  const lzma_ret rc = lzma_raw_decoder(decoder->stream(), filters);
  if (rc == LZMA_MEM_ERROR) return unsupported("LZMA dictionary too large");
  if (rc != LZMA_OK) return invalid("bad LZMA properties");
  decoder->set_pending(std::move(rest));
  return decoder;
}

Result<std::unique_ptr<Decoder>> make_xz_decoder(RangeReader* source) {
  auto decoder = std::make_unique<LzmaStreamDecoder>(source);
  if (lzma_stream_decoder(decoder->stream(), kXzMemoryLimit, 0) != LZMA_OK) {
    return unsupported("xz decoder could not start");
  }
  return decoder;
}

}  // namespace kelvane::zip
