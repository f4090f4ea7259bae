/*
 * Decodes strict Base64 in two passes. Every full quad but the last is decoded three bytes at a
 * time. The last group goes through its own loop, which checks its padding, its length and its
 * left-over bits. Errors name a byte offset into the input.
 */
#include "platform/base64.h"

#include <array>
#include <cstdint>
#include <string>

namespace kelvane {

namespace {

constexpr uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

// Maps each alphabet character to its 6-bit index and every other byte to kInvalid, once, at
// compile time.
constexpr std::array<uint8_t, 256> make_table() {
  std::array<uint8_t, 256> t{};
  t.fill(kInvalid);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (size_t i = 0; i < alphabet.size(); ++i) {
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i);
  }
  return t;
}

constexpr std::array<uint8_t, 256> kTable = make_table();

uint8_t value_of(char c) { return kTable[static_cast<unsigned char>(c)]; }
unsigned byte_of(char c) { return static_cast<unsigned char>(c); }

std::unexpected<std::string> invalid_symbol(size_t offset, char c) {
  return std::unexpected("Invalid symbol " + std::to_string(byte_of(c)) + ", offset " +
                         std::to_string(offset) + ".");
}

}  // namespace

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  const size_t n = text.size();
  const size_t rem = n % 4;
  // A lone trailing byte that can't be a symbol (a line break, say) is
  // named as such rather than as a length fault.
  if (rem == 1 && text[n - 1] != kPad && value_of(text[n - 1]) == kInvalid) {
    return invalid_symbol(n - 1, text[n - 1]);
  }
  // Every quad but the last (which may carry padding) must be four symbols.
  size_t body = n - rem;
  // A complete last quad is held back from the bulk loop because it may end in "="; "QQ==" gives
  // body 0, so all four bytes reach the tail loop.
  if (rem == 0 && body >= 4) body -= 4;

  std::string out;
  out.reserve(n / 4 * 3 + 3);
  for (size_t i = 0; i < body; i += 4) {
    uint32_t quad = 0;
    for (size_t k = 0; k < 4; ++k) {
      uint8_t v = value_of(text[i + k]);
      if (v == kInvalid) return invalid_symbol(i + k, text[i + k]);
      quad = (quad << 6) | v;
    }
    out += static_cast<char>(quad >> 16);
    out += static_cast<char>((quad >> 8) & 0xFF);
    out += static_cast<char>(quad & 0xFF);
  }

  // The last, possibly partial or padded, group.
  std::array<uint8_t, 4> morsels{};
  size_t count = 0;
  size_t pads = 0;
  size_t first_pad = 0;
  char last_symbol = 0;
  for (size_t i = body; i < n; ++i) {
    char c = text[i];
    if (c == kPad) {
      // A "=" is allowed only as the third or fourth symbol of the group.
      if (i - body < 2) return invalid_symbol(i, c);
      if (pads == 0) first_pad = i;
      ++pads;
      continue;
    }
    // A symbol after padding is reported at the first "=".
    if (pads > 0) return invalid_symbol(first_pad, kPad);
    uint8_t v = value_of(c);
    if (v == kInvalid) return invalid_symbol(i, c);
    last_symbol = c;
    morsels[count++] = v;
  }
  if (n != 0 && count < 2) {
    return std::unexpected("Invalid input length: " + std::to_string(body + count));
  }
  // Unpadded input is rejected: "QQ" has count 2 and pads 0.
  if ((pads + count) % 4 != 0) return std::unexpected(std::string("Invalid padding"));
  if (count == 0) return out;

  const size_t bytes = count * 6 / 8;
  // Left-aligns up to 24 bits from bit 31; for "QQ==", bits is 0x41000000.
  uint32_t bits = (uint32_t{morsels[0]} << 26) | (uint32_t{morsels[1]} << 20) |
                  (uint32_t{morsels[2]} << 14) | (uint32_t{morsels[3]} << 8);
  // Covers the bits past the whole bytes: for one byte, 0x00FFFFFF, which must be zero.
  const uint32_t mask = ~uint32_t{0} >> (bytes * 8);
  if ((bits & mask) != 0) {
    return std::unexpected("Invalid last symbol " + std::to_string(byte_of(last_symbol)) +
                           ", offset " + std::to_string(body + count - 1) + ".");
  }
  for (size_t k = 0; k < bytes; ++k) out += static_cast<char>((bits >> (24 - 8 * k)) & 0xFF);
  return out;
}

}  // namespace kelvane
