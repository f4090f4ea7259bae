#include "imaging/card_picture_scaler.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vips/vips8>

#include "imaging/card_picture_size.h"
#include "imaging/vips_setup.h"

namespace kelvane {
namespace {

// Decoded pictures larger than this are left to the web view as they are.
constexpr uint64_t kMaxDecodedBytes = uint64_t{1} << 29;
constexpr int kWebpQuality = 82;

enum class Kind { kPng, kJpeg, kGif, kWebp };

// The picture's kind by its leading bytes; stored thumbnails may hold JPEG
// data under a .png name, and covers keep whatever name they were given.
std::optional<Kind> sniff(int fd) {
  unsigned char head[12] = {};
  if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return std::nullopt;
  if (std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0) return Kind::kPng;
  if (head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff) return Kind::kJpeg;
  if (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0) return Kind::kGif;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
    return Kind::kWebp;
  return std::nullopt;
}

vips::VImage open_header(const std::string& name, Kind kind) {
  vips::VOption* options = vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
  switch (kind) {
    case Kind::kPng: return vips::VImage::pngload(name.c_str(), options);
    case Kind::kJpeg: return vips::VImage::jpegload(name.c_str(), options);
    case Kind::kGif: return vips::VImage::gifload(name.c_str(), options);
    case Kind::kWebp: return vips::VImage::webpload(name.c_str(), options);
  }
  throw vips::VError("unknown kind");
}

std::string scale(int fd, int box) {
  const std::optional<Kind> kind = sniff(fd);
  if (!kind) return {};
  if (*kind == Kind::kPng && !png_chunks_fit(fd)) return {};
  // The file the caller opened and checked, not whatever the path names now.
  const std::string name = "/proc/self/fd/" + std::to_string(fd);
  vips::VImage header = open_header(name, *kind);
  const uint64_t decoded = static_cast<uint64_t>(header.width()) *
                           static_cast<uint64_t>(header.height()) *
                           static_cast<uint64_t>(header.bands()) *
                           static_cast<uint64_t>(vips_format_sizeof(header.format()));
  if (decoded > kMaxDecodedBytes) return {};
  const std::optional<PictureDims> dims = card_picture_dims(header.width(), header.height(), box);
  if (!dims) return {};
  // Fits the picture inside dims, which keep its aspect ratio: the result is
  // dims, give or take a rounding. JPEG and WebP are shrunk while decoding.
  vips::VImage picture = vips::VImage::thumbnail(name.c_str(), dims->width,
                                                 vips::VImage::option()
                                                     ->set("height", dims->height)
                                                     ->set("size", VIPS_SIZE_DOWN)
                                                     ->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
  if (picture.format() != VIPS_FORMAT_UCHAR) {
    picture = picture.colourspace(picture.bands() >= 3 ? VIPS_INTERPRETATION_sRGB
                                                       : VIPS_INTERPRETATION_B_W);
    if (picture.format() != VIPS_FORMAT_UCHAR) picture = picture.cast(VIPS_FORMAT_UCHAR);
  }
  void* buffer = nullptr;
  size_t length = 0;
  picture.write_to_buffer(".webp", &buffer, &length,
                          vips::VImage::option()->set("Q", kWebpQuality)->set("strip", true));
  std::string bytes(static_cast<const char*>(buffer), length);
  g_free(buffer);
  return bytes;
}

}  // namespace

std::string scale_card_picture(int fd, int box) {
  // Started before anything else: libvips's error buffer is cleared below
  // on every way out, and touching it before the library is set up crashes.
  if (!vips_ready()) return {};
  try {
    std::string bytes = scale(fd, box);
    vips_error_clear();
    return bytes;
  } catch (...) {
    vips_error_clear();
    return {};
  }
}

}  // namespace kelvane
