// The entry point of the imaging module.
#include "imaging/raster_thumbnail.h"

extern "C" __attribute__((visibility("default"))) kelvane::RasterThumbnailMaker
kelvane_imaging_entry() {
  return &kelvane::make_raster_thumbnail;
}
