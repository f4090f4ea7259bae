// Model categories derived from a file's extension.
#pragma once

#include <string_view>

namespace kelvane {

inline constexpr std::string_view kThreeD = "THREE_D";
inline constexpr std::string_view kLaserVector = "LASER_VECTOR";
inline constexpr std::string_view kLaserRaster = "LASER_RASTER";
inline constexpr std::string_view kOther = "OTHER";

// Returns the model category of `extension` (given without its dot). The
// match is exact after lower-casing: no trimming, no dot stripping. Never fails.
std::string_view extension_to_category(std::string_view extension);

}  // namespace kelvane
