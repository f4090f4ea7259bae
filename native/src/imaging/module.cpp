// The entry points of the imaging module.
#include "imaging/card_picture_scaler.h"
#include "imaging/raster_thumbnail.h"

// Exported unmangled with default visibility, so the module can be looked up by symbol name; each
// entry returns a plain function pointer.
extern "C" __attribute__((visibility("default"))) kelvane::RasterThumbnailMaker
kelvane_imaging_entry() {
  return &kelvane::make_raster_thumbnail;
}

extern "C" __attribute__((visibility("default"))) kelvane::CardPictureScaleFn
kelvane_card_picture_entry() {
  return &kelvane::scale_card_picture;
}
