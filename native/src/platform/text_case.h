// Unicode case mapping of texts.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// Returns `text` lower-cased with Unicode's default full lower-case mapping
// (one code point may become several; a final capital sigma becomes the
// final small sigma). Invalid UTF-8 in `text` comes back as U+FFFD.
std::string to_lower_full(std::string_view text);

}  // namespace kelvane
