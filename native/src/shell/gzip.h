// Fast gzip for large IPC answers. WebKit hands a custom scheme's body to the
// page in 8 KiB pieces, each a message to the web process that its main
// thread handles; a list of ten thousand models is about 600 of them, enough
// to stall the page's frames. The same JSON gzipped is about a tenth of that.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::shell {

// Answers this large or larger are sent gzipped.
inline constexpr std::size_t kGzipAnswersFrom = 128u << 10;

// `text` as one gzip member (ISA-L, level 1), or none if compression fails.
std::optional<std::string> gzip_fast(std::string_view text);

}  // namespace kelvane::shell
