// The reader's result type and the four forms its failure texts take.
// Every failure of the reader reaches the user as one of these texts.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kelvane::zip {

template <typename T>
using Result = std::expected<T, std::string>;

// "invalid Zip archive: <detail>": a damaged archive, directory or data.
inline std::unexpected<std::string> invalid(std::string_view detail) {
  return std::unexpected("invalid Zip archive: " + std::string(detail));
}

// "unsupported Zip archive: <detail>": a feature the reader doesn't handle.
inline std::unexpected<std::string> unsupported(std::string_view detail) {
  return std::unexpected("unsupported Zip archive: " + std::string(detail));
}

// "i/o error: <detail>": the file couldn't be read.
inline std::unexpected<std::string> io_error(std::string_view detail) {
  return std::unexpected("i/o error: " + std::string(detail));
}

// The plain text of a CRC-32 mismatch at the end of an entry.
inline constexpr std::string_view kInvalidChecksum = "Invalid checksum";

// The text of an encrypted entry, after "unsupported Zip archive: ".
inline constexpr std::string_view kPasswordRequired = "Password required to decrypt file";

}  // namespace kelvane::zip
