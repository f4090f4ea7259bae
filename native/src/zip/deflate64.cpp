// Deflate64 (method 9): deflate with a 64 KiB window, length code 285
// carrying 16 extra bits (lengths 3 to 65538) and distance codes 30 and 31
// (distances up to 65536). Our own inflater; streaming through a circular
// window that holds the history and the bytes not yet handed out.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

#include "zip/decoder.h"

namespace kelvane::zip {

namespace {

constexpr unsigned kMaxBits = 15;
constexpr size_t kTableSize = size_t{1} << kMaxBits;
constexpr size_t kHistory = 65536;
constexpr size_t kWindowSize = size_t{1} << 17;
constexpr size_t kWindowMask = kWindowSize - 1;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
constexpr std::array<uint32_t, 32> kDistBase = {
    1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
    49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
    2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<uint8_t, 32> kDistExtra = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3, 4,
                                                4,  5,  5,  6,  6,  7,  7,  8,  8,  9, 9,
                                                10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code as one lookup table indexed by the next input
// bits (least significant first), as many as the longest code has: each slot
// holds symbol << 4 | code length, 0 where no code matches.
class HuffmanTable {
 public:
  HuffmanTable() : slots_(new uint32_t[kTableSize]) {}

  // Builds the table from code lengths (0 = unused). An over-subscribed set
  // of lengths is refused; an incomplete one is accepted, its unused codes
  // failing when met.
  bool build(const uint8_t* lengths, size_t count) {
    std::array<uint16_t, kMaxBits + 1> per_length{};
    for (size_t s = 0; s < count; ++s) ++per_length[lengths[s]];
    per_length[0] = 0;
    int left = 1;
    unsigned longest = 1;
    for (unsigned len = 1; len <= kMaxBits; ++len) {
      left = (left << 1) - per_length[len];
      if (left < 0) return false;
      if (per_length[len] != 0) longest = len;
    }
    std::array<uint32_t, kMaxBits + 2> next{};
    for (unsigned len = 1; len <= kMaxBits; ++len)
      next[len + 1] = (next[len] + per_length[len]) << 1;
    const size_t size = size_t{1} << longest;
    mask_ = static_cast<uint32_t>(size - 1);
    std::memset(slots_.get(), 0, size * sizeof(uint32_t));
    for (size_t s = 0; s < count; ++s) {
      const unsigned len = lengths[s];
      if (len == 0) continue;
      const uint32_t code = next[len]++;
      uint32_t reversed = 0;
      for (unsigned b = 0; b < len; ++b) reversed |= ((code >> b) & 1u) << (len - 1 - b);
      const uint32_t slot = static_cast<uint32_t>(s) << 4 | len;
      for (size_t i = reversed; i < size; i += size_t{1} << len) slots_[i] = slot;
    }
    return true;
  }

  uint32_t lookup(uint32_t bits) const { return slots_[bits & mask_]; }

 private:
  std::unique_ptr<uint32_t[]> slots_;
  uint32_t mask_ = 0;
};

class Deflate64Decoder final : public Decoder {
 public:
  explicit Deflate64Decoder(RangeReader* source)
      : source_(source), window_(new uint8_t[kWindowSize]) {}

  Result<size_t> read(std::span<uint8_t> out) override {
    if (pending() == 0) {
      const size_t target = std::min(out.size(), kHistory);
      while (pending() < target && state_ != State::kDone) {
        if (auto ok = step(target); !ok) return std::unexpected(ok.error());
      }
    }
    const size_t n = std::min<size_t>(pending(), out.size());
    for (size_t done = 0; done < n;) {
      const size_t at = static_cast<size_t>(read_pos_ & kWindowMask);
      const size_t run = std::min(n - done, kWindowSize - at);
      std::memcpy(out.data() + done, window_.get() + at, run);
      done += run;
      read_pos_ += run;
    }
    return n;
  }

 private:
  enum class State { kBlockHeader, kStored, kHuffman, kDone };

  size_t pending() const { return static_cast<size_t>(write_pos_ - read_pos_); }

  // Makes at least `n` (<= 57) bits available, padding with zero bytes past
  // the end of the data; reading into the padding is caught by check_end().
  Result<void> need(unsigned n) {
    while (bit_count_ < n) {
      if (in_pos_ == in_.size()) {
        if (!source_done_) {
          auto chunk = source_->next();
          if (!chunk) return std::unexpected(chunk.error());
          in_ = *chunk;
          in_pos_ = 0;
          if (in_.empty()) source_done_ = true;
          continue;
        }
        padded_bits_ += 8;
        bit_count_ += 8;
        continue;
      }
      bit_buffer_ |= uint64_t{in_[in_pos_++]} << bit_count_;
      bit_count_ += 8;
    }
    return {};
  }

  // Tops the bit buffer up to at least 56 bits straight from the input
  // when 8 bytes are at hand, else to at least `n` bits through need().
  // Call only with fewer than 56 bits buffered.
  Result<void> fill(unsigned n) {
    static_assert(std::endian::native == std::endian::little);
    if (in_.size() - in_pos_ >= 8) {
      uint64_t v;
      std::memcpy(&v, in_.data() + in_pos_, 8);
      bit_buffer_ |= v << bit_count_;
      in_pos_ += (63 - bit_count_) >> 3;
      bit_count_ |= 56;
      return {};
    }
    return need(n);
  }

  Result<void> check_end() const {
    if (bit_count_ < padded_bits_) return truncated_data();
    return {};
  }

  uint32_t take(unsigned n) {
    const uint32_t v = static_cast<uint32_t>(bit_buffer_ & ((uint64_t{1} << n) - 1));
    bit_buffer_ >>= n;
    bit_count_ -= n;
    return v;
  }

  Result<uint32_t> bits(unsigned n) {
    if (auto ok = need(n); !ok) return std::unexpected(ok.error());
    const uint32_t v = take(n);
    if (auto ok = check_end(); !ok) return std::unexpected(ok.error());
    return v;
  }

  Result<uint32_t> symbol(const HuffmanTable& table) {
    if (auto ok = need(kMaxBits); !ok) return std::unexpected(ok.error());
    const uint32_t slot = table.lookup(static_cast<uint32_t>(bit_buffer_));
    if (slot == 0) return corrupt_data();
    take(slot & 0xF);
    if (auto ok = check_end(); !ok) return std::unexpected(ok.error());
    return slot >> 4;
  }

  void put(uint8_t byte) { window_[static_cast<size_t>(write_pos_++ & kWindowMask)] = byte; }

  // Decodes until at least `target` bytes are pending, a block ends or the
  // stream ends.
  Result<void> step(size_t target) {
    switch (state_) {
      case State::kBlockHeader: return block_header();
      case State::kStored: return stored();
      case State::kHuffman: return huffman(target);
      case State::kDone: return {};
    }
    return {};
  }

  // Copies the rest of a stored block: first the whole bytes still in the
  // bit buffer, then straight from the input, while the window has room.
  Result<void> stored() {
    while (stored_left_ > 0 && bit_count_ >= 8 && pending() < kWindowSize - kHistory) {
      put(static_cast<uint8_t>(take(8)));
      --stored_left_;
    }
    // The buffer is empty now (stored data is byte-aligned), but its upper
    // bits may still hold copies of the bytes about to be taken directly.
    if (bit_count_ == 0) bit_buffer_ = 0;
    while (stored_left_ > 0 && pending() < kWindowSize - kHistory) {
      if (in_pos_ == in_.size()) {
        if (source_done_) return truncated_data();
        auto chunk = source_->next();
        if (!chunk) return std::unexpected(chunk.error());
        in_ = *chunk;
        in_pos_ = 0;
        if (in_.empty()) source_done_ = true;
        continue;
      }
      const size_t at = static_cast<size_t>(write_pos_ & kWindowMask);
      const size_t room = std::min(kWindowSize - kHistory - pending(), kWindowSize - at);
      const size_t n = std::min({static_cast<size_t>(stored_left_), in_.size() - in_pos_, room});
      std::memcpy(window_.get() + at, in_.data() + in_pos_, n);
      in_pos_ += n;
      write_pos_ += n;
      stored_left_ -= static_cast<uint32_t>(n);
    }
    if (stored_left_ == 0) state_ = last_block_ ? State::kDone : State::kBlockHeader;
    return {};
  }

  Result<void> block_header() {
    auto header = bits(3);
    if (!header) return std::unexpected(header.error());
    last_block_ = (*header & 1u) != 0;
    switch (*header >> 1) {
      case 0: {
        take(bit_count_ % 8);
        auto len = bits(16);
        if (!len) return std::unexpected(len.error());
        auto nlen = bits(16);
        if (!nlen) return std::unexpected(nlen.error());
        if ((*len ^ 0xFFFFu) != *nlen) return corrupt_data();
        stored_left_ = *len;
        state_ = State::kStored;
        return {};
      }
      case 1: return fixed_tables();
      case 2: return dynamic_tables();
      default: return corrupt_data();
    }
  }

  Result<void> fixed_tables() {
    std::array<uint8_t, 288> lit{};
    for (size_t s = 0; s < 288; ++s) lit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint8_t, 32> dist{};
    dist.fill(5);
    if (!literals_.build(lit.data(), lit.size()) || !distances_.build(dist.data(), dist.size())) {
      return corrupt_data();
    }
    state_ = State::kHuffman;
    return {};
  }

  Result<void> dynamic_tables() {
    auto hlit = bits(5);
    if (!hlit) return std::unexpected(hlit.error());
    auto hdist = bits(5);
    if (!hdist) return std::unexpected(hdist.error());
    auto hclen = bits(4);
    if (!hclen) return std::unexpected(hclen.error());
    const size_t nlit = *hlit + 257, ndist = *hdist + 1, nclen = *hclen + 4;
    if (nlit > 286) return corrupt_data();

    std::array<uint8_t, 19> clen{};
    for (size_t i = 0; i < nclen; ++i) {
      auto v = bits(3);
      if (!v) return std::unexpected(v.error());
      clen[kCodeLengthOrder[i]] = static_cast<uint8_t>(*v);
    }
    if (!lengths_code_.build(clen.data(), clen.size())) return corrupt_data();

    std::array<uint8_t, 286 + 32> lengths{};
    size_t n = 0;
    while (n < nlit + ndist) {
      auto sym = symbol(lengths_code_);
      if (!sym) return std::unexpected(sym.error());
      if (*sym < 16) {
        lengths[n++] = static_cast<uint8_t>(*sym);
        continue;
      }
      uint8_t value = 0;
      uint32_t repeat = 0;
      if (*sym == 16) {
        if (n == 0) return corrupt_data();
        value = lengths[n - 1];
        auto r = bits(2);
        if (!r) return std::unexpected(r.error());
        repeat = 3 + *r;
      } else if (*sym == 17) {
        auto r = bits(3);
        if (!r) return std::unexpected(r.error());
        repeat = 3 + *r;
      } else {
        auto r = bits(7);
        if (!r) return std::unexpected(r.error());
        repeat = 11 + *r;
      }
      if (n + repeat > nlit + ndist) return corrupt_data();
      while (repeat-- > 0) lengths[n++] = value;
    }
    if (lengths[256] == 0) return corrupt_data();
    if (!literals_.build(lengths.data(), nlit) || !distances_.build(lengths.data() + nlit, ndist)) {
      return corrupt_data();
    }
    state_ = State::kHuffman;
    return {};
  }

  // Literals and matches of one block. A match is at most 65538 bytes and
  // starts with fewer than kHistory bytes pending, so it always fits.
  Result<void> huffman(size_t target) {
    while (pending() < target) {
      // A literal/length code and its extra bits take at most 31 bits.
      if (bit_count_ < 31) {
        if (auto ok = fill(31); !ok) return ok;
      }
      const uint32_t slot = literals_.lookup(static_cast<uint32_t>(bit_buffer_));
      if (slot == 0) return corrupt_data();
      take(slot & 0xF);
      const uint32_t sym = slot >> 4;
      if (sym < 256) {
        if (auto ok = check_end(); !ok) return ok;
        put(static_cast<uint8_t>(sym));
        continue;
      }
      if (sym == 256) {
        if (auto ok = check_end(); !ok) return ok;
        state_ = last_block_ ? State::kDone : State::kBlockHeader;
        return {};
      }
      const uint32_t code = sym - 257;
      if (code >= kLengthBase.size()) return corrupt_data();
      const uint32_t length = kLengthBase[code] + take(kLengthExtra[code]);
      // A distance code and its extra bits take at most 29 bits.
      if (bit_count_ < 29) {
        if (auto ok = fill(29); !ok) return ok;
      }
      const uint32_t dslot = distances_.lookup(static_cast<uint32_t>(bit_buffer_));
      if (dslot == 0) return corrupt_data();
      take(dslot & 0xF);
      const uint32_t dsym = dslot >> 4;
      if (dsym >= kDistBase.size()) return corrupt_data();
      const uint32_t distance = kDistBase[dsym] + take(kDistExtra[dsym]);
      if (auto ok = check_end(); !ok) return ok;
      if (distance > write_pos_) return corrupt_data();
      copy_match(distance, length);
    }
    return {};
  }

  // Appends `length` bytes starting `distance` bytes back; whole runs are
  // moved at once where neither end wraps around the window.
  void copy_match(uint32_t distance, uint32_t length) {
    const size_t from = static_cast<size_t>((write_pos_ - distance) & kWindowMask);
    const size_t to = static_cast<size_t>(write_pos_ & kWindowMask);
    if (distance >= length && from + length <= kWindowSize && to + length <= kWindowSize) {
      std::memmove(window_.get() + to, window_.get() + from, length);
      write_pos_ += length;
      return;
    }
    for (uint32_t i = 0; i < length; ++i) {
      put(window_[static_cast<size_t>((write_pos_ - distance) & kWindowMask)]);
    }
  }

  RangeReader* source_;
  std::unique_ptr<uint8_t[]> window_;
  uint64_t write_pos_ = 0;
  uint64_t read_pos_ = 0;

  std::span<const uint8_t> in_;
  size_t in_pos_ = 0;
  bool source_done_ = false;
  uint64_t bit_buffer_ = 0;
  unsigned bit_count_ = 0;
  unsigned padded_bits_ = 0;

  State state_ = State::kBlockHeader;
  bool last_block_ = false;
  uint32_t stored_left_ = 0;
  HuffmanTable literals_;
  HuffmanTable distances_;
  HuffmanTable lengths_code_;
};

}  // namespace

std::unique_ptr<Decoder> make_deflate64_decoder(RangeReader* source) {
  return std::make_unique<Deflate64Decoder>(source);
}

}  // namespace kelvane::zip
