/*
 * Reads the requested box from an address's query and turns a picture's size into its scaled size:
 * the factor that covers the 4:3 card area, capped so the longer side is at most twice the box.
 */
#include "imaging/card_picture_size.h"

#include <algorithm>
#include <cmath>

namespace kelvane {

std::optional<int> card_box_from_query(std::string_view query) {
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view param = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (!param.starts_with("size=")) continue;
    std::string_view digits = param.substr(5);
    // At most four digits, so the value cannot overflow, and leading zeros still parse: "0256"
    // gives 256.
    if (digits.empty() || digits.size() > 4) return std::nullopt;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    if (value < kMinCardBox || value > kMaxCardBox) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

int card_area_height(int box) { return (box * 3 + 3) / 4; }

std::optional<PictureDims> card_picture_dims(int width, int height, int box) {
  if (width <= 0 || height <= 0 || box <= 0) return std::nullopt;
  const double longer = std::max(width, height);
  const double cover = std::max(static_cast<double>(box) / width,
                                static_cast<double>(card_area_height(box)) / height);
  // Example, 1920 by 1080 for 240: the area is 240 by 180, cover = max(0.125, 180/1080 ≈ 0.1667),
  // cap = 480/1920 = 0.25, so r ≈ 0.1667 gives 320 by 180.
  const double r = std::min(cover, 2.0 * box / longer);
  if (r >= 1.0) return std::nullopt;
  auto side = [r](int n) {
    return static_cast<int>(std::max(1.0, std::round(static_cast<double>(n) * r)));
  };
  return PictureDims{side(width), side(height)};
}

}  // namespace kelvane
