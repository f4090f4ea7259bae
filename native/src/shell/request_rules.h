// Small rules that the shell applies to page requests: which addresses the
// opening plugin may open, and how a Range header selects bytes of a file.
// Pure logic (no GTK).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvane::shell {

// True when `address` matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+
bool shell_open_allowed(std::string_view address);

struct ByteRange {
  std::uint64_t first = 0;  // inclusive
  std::uint64_t last = 0;   // inclusive
};

enum class RangeResult { kWhole, kPartial, kUnsatisfiable };

// Reads one "bytes=a-b" / "bytes=a-" / "bytes=-n" range against a file of
// `size` bytes. A header that is absent, malformed or names several ranges
// means the whole file (kWhole); a well-formed range starting past the end is
// kUnsatisfiable; otherwise kPartial with `range` clamped to the file.
RangeResult parse_byte_range(std::string_view header, std::uint64_t size, ByteRange& range);

}  // namespace kelvane::shell
