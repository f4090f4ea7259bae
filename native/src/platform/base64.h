// Strict standard Base64 (RFC 4648 alphabet, canonical "=" padding, no white
// space, no trailing bits) as the page's canvas produces it.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kelvane {

// Decodes `text`. The empty text decodes to no bytes.
// On failure returns one of:
//   "Invalid symbol {byte}, offset {offset}."  a byte outside the alphabet, or
//                                              a "=" where no padding may be
//   "Invalid input length: {n}"                one symbol too many for a quad
//   "Invalid last symbol {byte}, offset {offset}."  non-zero left-over bits
//   "Invalid padding"                          padding missing or not canonical
// Bytes are given in decimal, offsets counted from the start of `text`.
std::expected<std::string, std::string> base64_decode(std::string_view text);

}  // namespace kelvane
