// Random version-4 UUIDs for new rows.
#pragma once

#include <string>

namespace kelvane {

// Returns a fresh version-4 UUID: 36 characters, lower-case hex in groups of
// 8-4-4-4-12. The bytes come from getentropy(); never fails.
std::string new_id();

}  // namespace kelvane
