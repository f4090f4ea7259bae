#include "imaging/raster_thumbnail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vips/vips8>

#include "imaging/lanczos.h"
#include "imaging/vips_setup.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

namespace kelvane {

namespace {

constexpr int kBox = 256;
// Decoded pictures larger than this are refused from their header.
constexpr uint64_t kMaxDecodedBytes = uint64_t{1} << 29;

enum class Format { kPng, kJpeg, kGif, kBmp, kWebp };

std::optional<Format> format_of(std::string_view extension) {
  if (extension == "png") return Format::kPng;
  if (extension == "jpg" || extension == "jpeg") return Format::kJpeg;
  if (extension == "gif") return Format::kGif;
  if (extension == "bmp") return Format::kBmp;
  if (extension == "webp") return Format::kWebp;
  return std::nullopt;
}

// The thumbnail's size for a w by h picture: the longer side becomes 256,
// each side rounded half away from zero and at least 1.
std::pair<int, int> target_size(int w, int h) {
  if (w == kBox && h == kBox) return {w, h};
  double r = std::min(static_cast<double>(kBox) / w, static_cast<double>(kBox) / h);
  auto side = [r](int n) {
    return static_cast<int>(std::max<double>(1.0, std::round(static_cast<double>(n) * r)));
  };
  return {side(w), side(h)};
}

uint64_t decoded_bytes(const vips::VImage& header) {
  return static_cast<uint64_t>(header.width()) * static_cast<uint64_t>(header.height()) *
         static_cast<uint64_t>(header.bands()) *
         static_cast<uint64_t>(vips_format_sizeof(header.format()));
}

bool starts_with_bm(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return false;
  char magic[2] = {};
  ssize_t n = ::read(fd.get(), magic, 2);
  return n == 2 && magic[0] == 'B' && magic[1] == 'M';
}

bool png_file_chunks_fit(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  return fd.ok() && png_chunks_fit(fd.get());
}

vips::VOption* load_options(int shrink, Format format) {
  vips::VOption* options = vips::VImage::option()
                               ->set("access", VIPS_ACCESS_SEQUENTIAL)
                               ->set("fail_on", VIPS_FAIL_ON_TRUNCATED);
  if (shrink > 1 && format == Format::kJpeg) options->set("shrink", shrink);
  if (shrink > 1 && format == Format::kWebp) options->set("scale", 1.0 / shrink);
  return options;
}

// Opens the picture lazily (header only) in the loader `format` names.
vips::VImage open_picture(const std::string& path, Format format, int shrink = 1) {
  const char* name = path.c_str();
  switch (format) {
    case Format::kPng: return vips::VImage::pngload(name, load_options(shrink, format));
    case Format::kJpeg: return vips::VImage::jpegload(name, load_options(shrink, format));
    case Format::kGif: return vips::VImage::gifload(name, load_options(shrink, format));
    case Format::kWebp: return vips::VImage::webpload(name, load_options(shrink, format));
    case Format::kBmp: return vips::VImage::magickload(name, load_options(shrink, format));
  }
  throw vips::VError("unknown format");
}

// The largest decoder scale-down (JPEG and WebP decode at 1/2, 1/4 or 1/8)
// that keeps the decoded picture at least twice the thumbnail in each side.
int shrink_on_load(Format format, int w, int h, int tw, int th) {
  if (format != Format::kJpeg && format != Format::kWebp) return 1;
  for (int s : {8, 4, 2}) {
    if (w / s >= 2 * tw && h / s >= 2 * th) return s;
  }
  return 1;
}

std::optional<std::string> make_thumbnail(const std::string& source, Format format,
                                          const std::string& target) {
  if (format == Format::kBmp && !starts_with_bm(source)) return std::nullopt;
  if (format == Format::kPng && !png_file_chunks_fit(source)) return std::nullopt;

  vips::VImage header = open_picture(source, format);
  if (decoded_bytes(header) > kMaxDecodedBytes) return std::nullopt;
  const int w = header.width();
  const int h = header.height();
  const auto [tw, th] = target_size(w, h);

  const int shrink = shrink_on_load(format, w, h, tw, th);
  vips::VImage picture = shrink > 1 ? open_picture(source, format, shrink) : header;

  // CMYK (JPEG) pictures become RGB; every other colour type is kept.
  if (picture.interpretation() == VIPS_INTERPRETATION_CMYK) {
    picture = picture.colourspace(VIPS_INTERPRETATION_sRGB);
  }

  if (picture.width() != tw || picture.height() != th) {
    if (tw > picture.width() || th > picture.height()) {
      // Enlarging: libvips only enlarges through interpolators, so small
      // pictures go through our own Lanczos3 in memory.
      picture = lanczos3_enlarge(picture, tw, th);
    } else {
      // Reducing: the Lanczos3 kernel over the whole footprint (no box
      // pre-shrink), to exactly tw by th.
      picture = picture.resize(static_cast<double>(tw) / picture.width(),
                               vips::VImage::option()
                                   ->set("vscale", static_cast<double>(th) / picture.height())
                                   ->set("kernel", VIPS_KERNEL_LANCZOS3)
                                   ->set("gap", 0.0));
    }
  }
  if (picture.width() != tw || picture.height() != th) return std::nullopt;

  const bool sixteen = picture.format() == VIPS_FORMAT_USHORT;
  if (!sixteen && picture.format() != VIPS_FORMAT_UCHAR) {
    picture = picture.cast(VIPS_FORMAT_UCHAR);
  }

  // Written through our own descriptor so the file is created 0666 before
  // the mask, like every file the program makes.
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.ok()) return std::nullopt;
  bool written = false;
  try {
    vips::VTarget out = vips::VTarget::new_to_descriptor(fd.get());
    picture.pngsave_target(
        out, vips::VImage::option()->set("bitdepth", sixteen ? 16 : 8)->set("strip", true));
    written = true;
  } catch (...) {
  }
  if (fd.close() != 0) written = false;
  if (!written) return std::nullopt;
  return utf8_lossy(target);
}

}  // namespace

std::optional<std::string> make_raster_thumbnail(const std::string& source_path,
                                                 std::string_view extension,
                                                 const std::string& images_dir,
                                                 const std::string& model_id) {
  auto format = format_of(extension);
  if (!format) return std::nullopt;
  try {
    (void)create_dir_all(images_dir);
    if (!Fd(::open(source_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)).ok()) {
      return std::nullopt;
    }
    if (!vips_ready()) return std::nullopt;
    auto result = make_thumbnail(source_path, *format, join_path(images_dir, model_id + ".png"));
    vips_error_clear();
    return result;
  } catch (...) {
    vips_error_clear();
    return std::nullopt;
  }
}

}  // namespace kelvane
