// Model categories derived from a file's extension.
#pragma once

#include <array>
#include <string_view>

namespace kelvane {

inline constexpr std::string_view kThreeD = "THREE_D";
inline constexpr std::string_view kLaserVector = "LASER_VECTOR";
inline constexpr std::string_view kLaserRaster = "LASER_RASTER";
inline constexpr std::string_view kOther = "OTHER";

// The extensions of kLaserRaster, lower-case and without their dot: the one
// list of raster formats. Header-only so that the imaging library, which
// makes thumbnails of exactly these, needs no link to this one.
inline constexpr std::array<std::string_view, 6> kRasterExtensions = {"png", "jpg",  "bmp",
                                                                      "gif", "jpeg", "webp"};

// Returns the model category of `extension` (given without its dot). The
// match is exact after lower-casing: no trimming, no dot stripping. Never fails.
std::string_view extension_to_category(std::string_view extension);

}  // namespace kelvane
