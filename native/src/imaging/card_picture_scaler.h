// The card-picture scaler on libvips, built into the imaging module (see
// card_pictures.h for what it makes). The module hands it out through
// `kelvane_card_picture_entry`.
//
// Threading: any thread, several at once.
#pragma once

#include <string>

namespace kelvane {

// Scales the picture in the open file `fd` (read with pread and through
// /proc/self/fd, its offset left alone) for `box` (card_picture_size.h) and
// encodes it as WebP. Returns the bytes, or an empty text when no smaller
// picture is made: a picture already small enough, a file that is not PNG,
// JPEG, GIF or WebP by its content, one whose decoded pixels would need more
// than 512 MiB, a damaged one, or a failure of the library. Never throws.
std::string scale_card_picture(int fd, int box);

using CardPictureScaleFn = decltype(&scale_card_picture);

}  // namespace kelvane

extern "C" kelvane::CardPictureScaleFn kelvane_card_picture_entry();
