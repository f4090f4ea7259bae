// Opens the imaging module on the first raster thumbnail: libvips and its
// codecs are about a hundred shared libraries, which every start-up and
// every other command would otherwise load.
#include "imaging/thumbnail.h"

#include <cstdio>
#include <mutex>

#include "imaging/raster_thumbnail.h"
#include "models/category.h"
#include "platform/modules.h"

namespace kelvane {
namespace {

RasterThumbnailMaker maker() {
  static std::once_flag once;
  static RasterThumbnailMaker loaded = nullptr;
  std::call_once(once, [] {
    auto entry = open_module_entry("libkelvane-imaging.so", KELVANE_IMAGING_MODULE_BUILT,
                                   "kelvane_imaging_entry");
    if (!entry) {
      // Without the module no picture gets a thumbnail; say why once.
      std::fprintf(stderr, "kelvane: raster thumbnails are off: %s\n", entry.error().c_str());
      return;
    }
    loaded = reinterpret_cast<decltype(&kelvane_imaging_entry)>(*entry)();
  });
  return loaded;
}

// The extension as given: only the lower-case spellings make a thumbnail.
bool raster_extension(std::string_view extension) {
  for (std::string_view known : kRasterExtensions)
    if (extension == known) return true;
  return false;
}

}  // namespace

std::optional<std::string> generate_thumbnail_to(const std::string& source_path,
                                                 std::string_view extension,
                                                 const std::string& images_dir,
                                                 const std::string& model_id) {
  if (!raster_extension(extension)) return std::nullopt;
  RasterThumbnailMaker make = maker();
  if (!make) return std::nullopt;
  return make(source_path, extension, images_dir, model_id);
}

}  // namespace kelvane
