// Turns the raw bytes of an entry name into UTF-8 text: as UTF-8 with
// invalid sequences replaced when the entry says so (flag bit 11), otherwise
// as code page 437, the original IBM PC character set.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::zip {

// Decodes every byte through the full 256-entry code page 437 table (bytes
// below 0x80 are ASCII). The result is always valid UTF-8.
std::string decode_cp437(std::string_view bytes);

// Returns `bytes` with each maximal invalid UTF-8 subpart replaced by U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// The decoded name of an entry whose general-purpose flags are `flags`.
std::string decode_entry_name(std::string_view raw, unsigned flags);

}  // namespace kelvane::zip
