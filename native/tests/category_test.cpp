/*
 * Checks how extension_to_category maps an extension to one of four category constants. ASCII case
 * is ignored but the match is otherwise exact, so a leading dot, spaces, extra or missing letters,
 * non-ASCII bytes and unknown extensions all give kOther.
 */
#include "models/category.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(ExtensionToCategory, MatchesExactlyAfterLowerCasing) {
  struct Case {
    const char* extension;
    std::string_view category;
  } cases[] = {
      {"stl", kThreeD},        {"STL", kThreeD},
      {"obj", kThreeD},        {"glb", kThreeD},
      {"3mf", kThreeD},        {"gltf", kThreeD},
      {"GlTf", kThreeD},       {"ai", kLaserVector},
      {"svg", kLaserVector},   {"dxf", kLaserVector},
      {"xcs", kLaserVector},   {"lbrn2", kLaserVector},
      {"LBRN2", kLaserVector}, {"png", kLaserRaster},
      {"jpg", kLaserRaster},   {"Jpeg", kLaserRaster},
      {"bmp", kLaserRaster},   {"gif", kLaserRaster},
      {"webp", kLaserRaster},  {"lbrn", kOther},
      {".stl", kOther},        {" stl", kOther},
      {"stl ", kOther},        {"tiff", kOther},
      {"zip", kOther},         {"", kOther},
      {"stlx", kOther},        {"st", kOther},
      {"\xC3\x89stl", kOther}, {"jpegs", kOther},
  };
  for (const auto& c : cases) {
    // The extension is quoted in the failure message so that an empty or space-padded case can be
    // told apart.
    EXPECT_EQ(extension_to_category(c.extension), c.category) << '"' << c.extension << '"';
  }
}

}  // namespace
}  // namespace kelvane
