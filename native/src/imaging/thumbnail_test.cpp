// Thumbnails of pictures that the tests make with libvips (and a few built
// byte by byte), plus the shared image corpus.
#include "imaging/thumbnail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>
#include <vips/vips8>

#include "imaging/lanczos.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using vips::VImage;

// Each test gets a fresh directory under /tmp, and TearDown removes it with everything in it.
// images_ sits two levels below that directory and doesn't exist yet, so every successful call
// must also create the missing parents.
class ThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kelvane-thumb-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    images_ = dir_ + "/deep/images";
    // Starts libvips in the test process itself, which the tests use to write their source
    // pictures and to read thumbnails back. A failure here ends the test before any case runs.
    if (VIPS_INIT("thumbnail_test") != 0) FAIL() << "vips";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // A picture with some structure, so scaling has something to do.
  static VImage pattern(int w, int h, int bands) {
    // xyz gives a two-band image of each pixel's x and y, so band 0 holds (7x + 3y) mod 256; for
    // example, pixel (2, 1) is 17. Band b adds 40·b before the modulus, so the bands differ and a
    // channel mix-up shows in the output.
    VImage xy = VImage::xyz(w, h);
    VImage sum = (xy[0] * 7 + xy[1] * 3);
    VImage one = (sum % 256).cast(VIPS_FORMAT_UCHAR);
    std::vector<VImage> planes;
    planes.reserve(bands);
    for (int b = 0; b < bands; ++b) planes.push_back(b == 0 ? one : (one + b * 40) % 256);
    return VImage::bandjoin(planes).cast(VIPS_FORMAT_UCHAR);
  }

  std::string dir_;
  std::string images_;
};

// Width and height in pixels, used both for a source picture and for the thumbnail expected from
// it.
struct Size {
  int w, h;
};

// Writes a 24-bit bottom-up BMP by hand (libvips has no BMP writer).
void write_bmp(const std::string& file, int w, int h) {
  // Each BMP row is padded to a multiple of 4 bytes. For example, w = 1 gives 3 pixel bytes padded
  // to 4, and w = 3 gives 9 padded to 12.
  const int row = (w * 3 + 3) / 4 * 4;
  const uint32_t data = static_cast<uint32_t>(row * h);
  // The 54 bytes before the pixels are the 14-byte file header and the 40-byte info header. They
  // stay zero except for the fields set below, which put32 writes little-endian.
  std::vector<uint8_t> b(54 + data, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 54 + data);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  // A positive height means the rows are stored bottom up, so row y in the loop below is the y-th
  // row from the bottom of the picture.
  put32(22, static_cast<uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, data);
  // Per the BMP layout each pixel is stored blue, green, red; each byte is x + y + 50·c cut to 8
  // bits, which gives a gradient.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        b[54 + y * row + x * 3 + c] = static_cast<uint8_t>(x + y + c * 50);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Writes a valid, all-black RGBA 16-bit PNG of w by h pixels, streaming the
// rows through zlib so that no picture-sized buffer is needed.
void write_black_png16(const std::string& file, uint32_t w, uint32_t h) {
  std::ofstream out(file, std::ios::binary);
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& body) {
    // The PNG CRC covers the chunk type and its body, but not the length field written before
    // them.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    out << be32(static_cast<uint32_t>(body.size())) << type << body
        << be32(static_cast<uint32_t>(crc));
  };
  out << "\x89PNG\r\n\x1a\n";
  // The IHDR body is the width and height as big-endian words, then five fixed bytes that set the
  // layout named in the comment above.
  chunk("IHDR", be32(w) + be32(h) + std::string("\x10\x06\x00\x00\x00", 5));
  z_stream z{};
  // Level 1 is deflate's fastest setting. A zero-filled picture compresses to very little at any
  // level, so even 8192 by 8193 pixels gives a small file.
  deflateInit(&z, 1);
  // One scanline is a leading filter byte of 0 followed by 8 bytes per pixel (four channels of two
  // bytes each). Every byte is zero, so every pixel is black with zero alpha.
  std::vector<uint8_t> row(1 + static_cast<size_t>(w) * 8, 0);
  std::string compressed;
  std::vector<uint8_t> buf(1 << 16);
  // The loop runs h + 1 times. Passes 0 to h − 1 each feed the same zero row, and the last pass
  // feeds nothing with Z_FINISH, so deflate emits what it still holds and then ends the stream.
  for (uint32_t y = 0; y <= h; ++y) {
    z.next_in = row.data();
    z.avail_in = y < h ? static_cast<uInt>(row.size()) : 0;
    int flush = y < h ? Z_NO_FLUSH : Z_FINISH;
    // deflate is called again whenever it filled the whole 64 KiB buffer, because a full buffer
    // means more output may still be waiting.
    do {
      z.next_out = buf.data();
      z.avail_out = static_cast<uInt>(buf.size());
      deflate(&z, flush);
      compressed.append(reinterpret_cast<char*>(buf.data()), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk("IDAT", compressed);
  chunk("IEND", "");
}

VImage load_png(const std::string& file) { return VImage::new_from_file(file.c_str()); }

// The longer side becomes 256 and the shorter side is rounded. For example, 1000 by 3000 gives
// 1000·256/3000 = 85.3, so 85, and 1800 by 1200 gives 170.7, so 171. Small pictures are enlarged
// (3 by 3 becomes 256 by 256), and 255 by 256 already has 256 on its longer side, so it stays as
// it is.
TEST_F(ThumbnailTest, ScalesToTheLongerSideOf256) {
  struct Case {
    const char* ext;
    Size in;
    Size out;
  } cases[] = {
      {"png", {100, 50}, {256, 128}},   {"jpg", {1000, 3000}, {85, 256}},
      {"bmp", {256, 256}, {256, 256}},  {"gif", {1, 1000}, {1, 256}},
      {"webp", {640, 480}, {256, 192}}, {"jpeg", {1800, 1200}, {256, 171}},
      {"png", {3, 3}, {256, 256}},      {"png", {255, 256}, {255, 256}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ext) + " " + std::to_string(c.in.w) + "x" + std::to_string(c.in.h));
    // n is incremented here, so the model id built below uses the next value. For example, the
    // first case reads in0.png but writes m1.png.
    std::string src = path("in" + std::to_string(n++) + "." + c.ext);
    std::string ext = c.ext;
    if (ext == "bmp") {
      write_bmp(src, c.in.w, c.in.h);
    } else {
      // libvips picks the writer from the file's suffix. BMP has no such writer, so those sources
      // are written by hand above.
      pattern(c.in.w, c.in.h, 3).write_to_file(src.c_str());
    }
    auto out = generate_thumbnail_to(src, c.ext, images_, "m" + std::to_string(n));
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, images_ + "/m" + std::to_string(n) + ".png");
    VImage t = load_png(*out);
    EXPECT_EQ(t.width(), c.out.w);
    EXPECT_EQ(t.height(), c.out.h);
  }
}

// Multiplying by 257 maps 0..255 onto 0..65535 (255·257 = 65535), so the 16-bit cases use the full
// range. The CMYK case goes in with 4 bands but is expected with 3, because it becomes RGB.
TEST_F(ThumbnailTest, KeepsTheColourType) {
  struct Case {
    const char* name;
    VImage picture;
    const char* ext;
    int bands;
    VipsBandFormat format;
  } cases[] = {
      {"rgba png", pattern(300, 200, 4), "png", 4, VIPS_FORMAT_UCHAR},
      {"grey+alpha png",
       pattern(300, 200, 2).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)),
       "png", 2, VIPS_FORMAT_UCHAR},
      {"grey png", pattern(100, 40, 1), "png", 1, VIPS_FORMAT_UCHAR},
      {"16-bit rgb png",
       (pattern(300, 200, 3).cast(VIPS_FORMAT_USHORT) * 257)
           .cast(VIPS_FORMAT_USHORT)
           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16)),
       "png", 3, VIPS_FORMAT_USHORT},
      {"16-bit small grey png",
       (pattern(50, 20, 1).cast(VIPS_FORMAT_USHORT) * 257)
           .cast(VIPS_FORMAT_USHORT)
           .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16)),
       "png", 1, VIPS_FORMAT_USHORT},
      {"colour jpeg", pattern(300, 200, 3), "jpg", 3, VIPS_FORMAT_UCHAR},
      {"cmyk jpeg",
       pattern(300, 200, 4).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK)),
       "jpg", 3, VIPS_FORMAT_UCHAR},
  };
  int n = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string src = path("c" + std::to_string(n++) + "." + c.ext);
    c.picture.write_to_file(src.c_str());
    // Confirms that libvips really wrote a CMYK JPEG, so a 3-band result shows a conversion rather
    // than a source that was already RGB.
    if (std::string(c.name) == "cmyk jpeg") {
      ASSERT_EQ(VImage::new_from_file(src.c_str()).interpretation(), VIPS_INTERPRETATION_CMYK);
    }
    auto out = generate_thumbnail_to(src, c.ext, images_, "t" + std::to_string(n));
    ASSERT_TRUE(out.has_value());
    VImage t = load_png(*out);
    EXPECT_EQ(t.bands(), c.bands);
    EXPECT_EQ(t.format(), c.format);
  }
}

// Each case pairs a file with an extension it can't be read as: the content of the other format,
// plain text, a cut JPEG, an unhandled or upper-case extension, a missing file, or no extension at
// all.
TEST_F(ThumbnailTest, GivesNoneWithoutWritingForWhatItCannotRead) {
  pattern(64, 64, 3).write_to_file(path("photo.jpg").c_str());
  pattern(64, 64, 3).write_to_file(path("real.png").c_str());
  pattern(64, 64, 3).write_to_file(path("pic.tif").c_str());
  std::ofstream(path("text.png")) << "not a picture";
  std::ofstream(path("notbmp.bmp")) << "XX not a bitmap at all";
  fs::copy_file(path("real.png"), path("jpeg-named.jpg"));
  {
    // A damaged picture: the first half of a JPEG.
    auto full = fs::file_size(path("photo.jpg"));
    fs::copy_file(path("photo.jpg"), path("cut.jpg"));
    fs::resize_file(path("cut.jpg"), full / 2);
  }
  fs::copy_file(path("photo.jpg"), path("jpeg-named.png"));
  struct Case {
    const char* file;
    const char* ext;
  } cases[] = {
      {"jpeg-named.png", "png"}, {"jpeg-named.jpg", "jpg"}, {"text.png", "png"},
      {"notbmp.bmp", "bmp"},     {"cut.jpg", "jpg"},        {"pic.tif", "tif"},
      {"real.png", "PNG"},       {"missing.png", "png"},    {"real.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The extension is part of the stem because real.png appears in three cases; this way each
    // case checks an output name of its own.
    std::string stem = std::string("x-") + c.file + c.ext;
    EXPECT_FALSE(generate_thumbnail_to(path(c.file), c.ext, images_, stem).has_value());
    EXPECT_FALSE(fs::exists(images_ + "/" + stem + ".png"));
  }
  // An extension it doesn't handle doesn't even make the folder.
  std::string other = dir_ + "/other/images";
  EXPECT_FALSE(generate_thumbnail_to(path("pic.tif"), "tif", other, "m").has_value());
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(ThumbnailTest, RefusesPicturesOverTheDecodedSizeLimit) {
  // 8192 x 8193 RGBA at 16 bits is 512 MiB and 64 KiB once decoded; the
  // file itself is valid (and small), so only the limit stops it.
  write_black_png16(path("huge.png"), 8192, 8193);
  EXPECT_FALSE(generate_thumbnail_to(path("huge.png"), "png", images_, "huge").has_value());
  EXPECT_FALSE(fs::exists(images_ + "/huge.png"));
  // Just under the limit goes through.
  write_black_png16(path("big.png"), 1024, 1024);
  EXPECT_TRUE(generate_thumbnail_to(path("big.png"), "png", images_, "big").has_value());
}

TEST_F(ThumbnailTest, ReplacesAnEarlierThumbnailAndCreatesItWith0666) {
  pattern(300, 300, 3).write_to_file(path("a.png").c_str());
  pattern(100, 50, 3).write_to_file(path("b.png").c_str());
  // With umask(0), the file keeps exactly the mode it is created with, so the check sees 0666
  // rather than 0666 with the usual mask bits cleared. The old mask is restored right after the
  // call.
  mode_t old = umask(0);
  auto first = generate_thumbnail_to(path("a.png"), "png", images_, "same");
  umask(old);
  ASSERT_TRUE(first.has_value());
  struct stat st {};
  ASSERT_EQ(stat(first->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
  // The same model id gives the same path. b.png (100 by 50) becomes 256 by 128, while a.png (300
  // by 300) gave 256 by 256, so a height of 128 shows the file was replaced.
  auto second = generate_thumbnail_to(path("b.png"), "png", images_, "same");
  ASSERT_EQ(second, first);
  EXPECT_EQ(load_png(*second).height(), 128);
}

TEST_F(ThumbnailTest, HandlesTheSharedCorpus) {
  const std::string root = KELVANE_TESTDATA "/images";
  // Without the corpus folder the test is skipped rather than failed.
  if (!fs::exists(root)) GTEST_SKIP() << "no corpus at " << root;
  int made = 0;
  int n = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string ext = entry.path().extension().string();
    if (ext.empty()) continue;
    ext = ext.substr(1);
    // The extension is lower-cased because generate_thumbnail_to only takes lower-case extensions;
    // for example, ".JPG" becomes "jpg". Files with extensions it doesn't handle just give none
    // and are passed over.
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string stem = "c" + std::to_string(n++);
    auto out = generate_thumbnail_to(entry.path().string(), ext, images_, stem);
    if (!out) continue;
    ++made;
    VImage t = load_png(*out);
    EXPECT_EQ(std::max(t.width(), t.height()), 256) << entry.path();
  }
  // More than 50 thumbnails must come out, so a corpus that mostly fails to decode can't pass
  // unnoticed.
  EXPECT_GT(made, 50);
}

// A flat two-channel input at max/3 (85 for 8-bit, 21845 for 16-bit) must keep exactly that value
// in every output sample. This holds when enlarging 1 by 1 to 256 by 256 as well as for the uneven
// 110 by 256, and the output must hold tw·th·2 samples.
TEST(LanczosTest, KeepsFlatPicturesFlatAndHitsTheSize) {
  struct Case {
    int w, h, tw, th, max;
  } cases[] = {{1, 1, 256, 256, 255}, {100, 50, 256, 128, 255}, {3, 7, 110, 256, 65535}};
  for (const auto& c : cases) {
    std::vector<uint16_t> in(static_cast<size_t>(c.w * c.h * 2), static_cast<uint16_t>(c.max / 3));
    auto out = lanczos3_resample(in, c.w, c.h, 2, c.tw, c.th, c.max);
    ASSERT_EQ(out.size(), static_cast<size_t>(c.tw * c.th * 2));
    for (uint16_t v : out) ASSERT_EQ(v, c.max / 3);
  }
}

TEST(LanczosTest, ClampsOvershootAtHardEdges) {
  // A black-white step rings under Lanczos; the result stays in range.
  std::vector<uint16_t> in = {0, 0, 255, 255};
  // The input is 4 by 1 with one channel, stretched to 64 by 1. The samples are unsigned, so only
  // the upper bound needs checking, and both ends must still reach pure black and pure white.
  auto out = lanczos3_resample(in, 4, 1, 1, 64, 1, 255);
  bool saw_black = false, saw_white = false;
  for (uint16_t v : out) {
    EXPECT_LE(v, 255);
    saw_black |= v == 0;
    saw_white |= v == 255;
  }
  EXPECT_TRUE(saw_black && saw_white);
}

}  // namespace
}  // namespace kelvane
