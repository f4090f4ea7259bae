#include "platform/ids.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <random>

namespace kelvane {

std::string new_id() {
  std::array<uint8_t, 16> b{};
  if (getentropy(b.data(), b.size()) != 0) {
    // getentropy on Linux only fails on a kernel without getrandom(); fall
    // back to the library's device rather than failing a command.
    std::random_device rd;
    for (auto& x : b) x = static_cast<uint8_t>(rd());
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 9562 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0xF];
  }
  return out;
}

}  // namespace kelvane
