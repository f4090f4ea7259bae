#include "models/category.h"

#include <array>
#include <utility>

namespace kelvane {

namespace {

// The categories other than kLaserRaster, whose list is kRasterExtensions.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kTable{{
    {"stl", kThreeD},
    {"obj", kThreeD},
    {"glb", kThreeD},
    {"3mf", kThreeD},
    {"gltf", kThreeD},
    {"ai", kLaserVector},
    {"svg", kLaserVector},
    {"dxf", kLaserVector},
    {"xcs", kLaserVector},
    {"lbrn2", kLaserVector},
}};

}  // namespace

std::string_view extension_to_category(std::string_view extension) {
  // Every entry is ASCII, so lower-casing A-Z alone decides every match; a
  // text longer than the longest entry can't match at all.
  if (extension.size() > 5) return kOther;
  char lower[5];
  for (size_t i = 0; i < extension.size(); ++i) {
    char c = extension[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view key(lower, extension.size());
  for (const auto& [ext, category] : kTable) {
    if (ext == key) return category;
  }
  for (std::string_view ext : kRasterExtensions) {
    if (ext == key) return kLaserRaster;
  }
  return kOther;
}

}  // namespace kelvane
