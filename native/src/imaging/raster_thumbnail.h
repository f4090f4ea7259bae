// The thumbnail maker on libvips, built into the imaging module (see
// thumbnail.h for what it makes). The module hands it out through
// `kelvane_imaging_entry`, the one symbol the module exports.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

std::optional<std::string> make_raster_thumbnail(const std::string& source_path,
                                                 std::string_view extension,
                                                 const std::string& images_dir,
                                                 const std::string& model_id);

using RasterThumbnailMaker = decltype(&make_raster_thumbnail);

}  // namespace kelvane

extern "C" kelvane::RasterThumbnailMaker kelvane_imaging_entry();
