// How large a card's picture is made. The page asks for a box, the longer
// side of the card's picture area in device pixels (already limited to twice
// its CSS size and to the display's scale), as "size=<n>" in the query of an
// asset:// address; the picture is scaled down until it covers the card's
// picture area, `box` wide and three quarters of it high (cards show their
// pictures at 4 by 3), with its longer side at most twice the box. Pure
// arithmetic; any thread.
#pragma once

#include <optional>
#include <string_view>

namespace kelvane {

// The smallest and largest box the page may ask for, in pixels.
inline constexpr int kMinCardBox = 16;
inline constexpr int kMaxCardBox = 1024;

struct PictureDims {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureDims&, const PictureDims&) = default;
};

// The box named by the first "size" parameter of an address's query (the
// text after "?", without it): decimal digits only, from kMinCardBox to
// kMaxCardBox. None when the query has no such parameter or its value is
// anything else (the address then means the stored file itself).
std::optional<int> card_box_from_query(std::string_view query);

// The height of the card picture area that `box` is the width of: three
// quarters of it, rounded up.
int card_area_height(int box);

// The scaled size of a `width` by `height` picture for `box`: the smallest
// factor that makes the picture cover the area `box` by card_area_height(box)
// (the width reaching `box` and the height the area's height), but no more
// than makes the longer side twice `box`; each side rounded to the nearest
// integer and at least 1.
// None when that factor is not below 1: the stored picture is small enough
// as it is and is never enlarged.
std::optional<PictureDims> card_picture_dims(int width, int height, int box);

}  // namespace kelvane
