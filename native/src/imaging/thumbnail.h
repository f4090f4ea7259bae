// The native thumbnail step: a raster picture (PNG, JPEG, BMP, GIF, WebP)
// scaled to fit inside 256 by 256 pixels and written as PNG.
//
// Runs on the calling thread; the image library is set up on first use and
// writes nothing to the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// Makes the thumbnail of `source_path`, decoded in the format that
// `extension` names (one of kRasterExtensions in models/category.h, lower
// case; anything else gives none at once), as "<model_id>.png" inside `images_dir`
// (created with missing parents). The longer side becomes 256 pixels (a
// 256 by 256 picture is kept as it is), the colour type is kept (a CMYK JPEG
// becomes RGB), and a picture whose decoded pixels would need more than
// 512 MiB is refused before it is decoded.
// Returns the PNG's path text (invalid UTF-8 replaced by U+FFFD), or none
// when no thumbnail could be made. Never fails and never throws.
std::optional<std::string> generate_thumbnail_to(const std::string& source_path,
                                                 std::string_view extension,
                                                 const std::string& images_dir,
                                                 const std::string& model_id);

}  // namespace kelvane
