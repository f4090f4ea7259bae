// Lossy UTF-8 decoding, header-only: the ZIP reader (entry names) and the
// platform layer (path texts) both repair text this way, and the ZIP folder
// builds on its own for the fuzzer, so neither may link the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane::zip {

// Length of the valid UTF-8 sequence at `s[i]`, or the length of the maximal
// invalid subpart there (at least 1) negated. `i` must be inside `s`.
inline int utf8_sequence_length(std::string_view s, size_t i) {
  const auto b0 = static_cast<uint8_t>(s[i]);
  if (b0 < 0x80) return 1;
  int need;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  int got = 1;
  for (int k = 0; k < need; ++k) {
    if (i + got >= s.size()) return -got;
    const auto b = static_cast<uint8_t>(s[i + got]);
    if (b < lo || b > hi) return -got;
    lo = 0x80;
    hi = 0xBF;
    ++got;
  }
  return got;
}

// Returns `bytes` with each maximal invalid UTF-8 subpart replaced by U+FFFD;
// decoding resumes at the byte that broke a sequence.
inline std::string utf8_lossy_decode(std::string_view bytes) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const int n = utf8_sequence_length(bytes, i);
    if (n > 0) {
      out.append(bytes.substr(i, static_cast<size_t>(n)));
      i += static_cast<size_t>(n);
    } else {
      out.append(kReplacement);
      i += static_cast<size_t>(-n);
    }
  }
  return out;
}

}  // namespace kelvane::zip
