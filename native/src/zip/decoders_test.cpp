// Every compression method on the same mixed payload, written by the
// archivers this machine has (7-Zip, Info-ZIP) and, for Zstandard, by the
// test's own writer; plus the CRC-32 against zlib's.
#include <gtest/gtest.h>
#include <isa-l/crc.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "zip/archive.h"
#include "zip/test_zip_writer.h"

namespace kelvane::zip {
namespace {

namespace fs = std::filesystem;

// Text with long repeats, binary records and incompressible bytes: enough to
// reach every block kind and matches up to the whole 64 KiB window.
std::string payload(size_t size, unsigned seed) {
  // A fixed seed gives the same payload on every run. Each pass of the loop appends one of four
  // kinds of piece until the size is reached.
  std::mt19937 rng(seed);
  std::string out;
  while (out.size() < size) {
    switch (rng() % 4) {
      case 0:
        for (int i = 0; i < 500; ++i) out += "facet normal 0 0 " + std::to_string(rng() % 7) + "\n";
        break;
      case 1:
        for (int i = 0; i < 20000; ++i) out.push_back(static_cast<char>(rng()));
        break;
      case 2:
        // This copies the last 65536 bytes, giving a match exactly 65536 bytes back. It runs only
        // once more than 70000 bytes exist; before that, this branch adds nothing and the loop
        // picks again.
        if (out.size() > 70000) out += out.substr(out.size() - 65536, 65536);  // farthest match
        break;
      default:
        out.append(70000, static_cast<char>('a' + rng() % 26));  // longest matches
        break;
    }
  }
  // The last piece usually overshoots, so this trims the payload to exactly `size` bytes.
  out.resize(size);
  return out;
}

class TempDir {
 public:
  // mkdtemp replaces the XXXXXX in the local buffer, and the resulting path is copied out. The
  // destructor removes the whole tree, including the archive an archiver wrote there.
  TempDir() {
    char tmpl[] = "/tmp/kelvane-zip-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void write(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// The buffer of 65536 + 17 bytes keeps reads out of step with power-of-two block sizes. On an
// error, the failure is recorded and the bytes read so far are returned, so the comparison with
// the payload fails as well.
std::string read_entry(const Archive& archive, size_t i) {
  auto stream = archive.open_entry(i);
  EXPECT_TRUE(stream) << stream.error();
  if (!stream) return {};
  std::string out;
  std::vector<uint8_t> buffer(65536 + 17);
  while (true) {
    auto n = stream->read(buffer);
    EXPECT_TRUE(n) << n.error();
    if (!n || *n == 0) return out;
    out.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
}

TEST(Crc32, MatchesZlib) {
  const std::string data = payload(300000, 7);
  // ISA-L's crc32_gzip_refl must match zlib's crc32 for every listed length, including 0.
  for (size_t len : {size_t{0}, size_t{1}, size_t{15}, size_t{4096}, data.size()}) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    EXPECT_EQ(crc32_gzip_refl(0, p, len), crc32(0, p, static_cast<uInt>(len))) << len;
  }
  // Chained over pieces as the entry stream computes it.
  uint32_t chained = 0;
  // Each result seeds the next piece's CRC. 300000 bytes split into 38 pieces of 7777 and a
  // 4474-byte tail, and the chained value must equal the CRC of the whole data.
  for (size_t at = 0; at < data.size(); at += 7777) {
    chained = crc32_gzip_refl(chained, reinterpret_cast<const unsigned char*>(data.data()) + at,
                              std::min<size_t>(7777, data.size() - at));
  }
  EXPECT_EQ(chained, testing::crc_of(data));
}

TEST(Methods, ReadWhatArchiversWrite) {
  struct Case {
    const char* method;
    uint16_t id;
    const char* command;  // run in the folder holding the files; writes out.zip
  };
  const Case cases[] = {
      {"stored", 0, "zip -q -0 out.zip a.bin b.txt"},
      {"deflate", 8, "zip -q -9 out.zip a.bin b.txt"},
      {"deflate64", 9, "7z a -tzip -mm=Deflate64 -mx=9 out.zip a.bin b.txt >/dev/null"},
      {"bzip2", 12, "zip -q -Z bzip2 out.zip a.bin b.txt"},
      {"lzma", 14, "7z a -tzip -mm=LZMA out.zip a.bin b.txt >/dev/null"},
      {"lzma with end marker", 14, "7z a -tzip -mm=LZMA -meos=on out.zip a.bin b.txt >/dev/null"},
      {"xz", 95, "7z a -tzip -mm=XZ out.zip a.bin b.txt >/dev/null"},
  };
  // a is 3 << 20 = 3145728 bytes, and b is 200000.
  const std::string a = payload(3 << 20, 1), b = payload(200000, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method);
    TempDir dir;
    write(dir.path() + "/a.bin", a);
    write(dir.path() + "/b.txt", b);
    const std::string cmd = "cd '" + dir.path() + "' && " + c.command;
    // An archiver that fails or is missing skips the rest of the test, including the cases after
    // it.
    if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "archiver failed: " << c.command;
    auto archive = Archive::open_path(dir.path() + "/out.zip");
    ASSERT_TRUE(archive) << archive.error();
    ASSERT_EQ(archive->size(), 2u);
    // Entry 0 is a.bin, the first name on each command line, and its method must be the one the
    // command asked for.
    EXPECT_EQ(archive->entry(0).method, c.id);
    EXPECT_EQ(read_entry(*archive, 0), a);
    EXPECT_EQ(read_entry(*archive, 1), b);
  }
}

TEST(Methods, ReadsZstandardFrames) {
  const std::string data = payload(1 << 20, 3);
  std::string one(ZSTD_compressBound(data.size()), '\0');
  one.resize(ZSTD_compress(one.data(), one.size(), data.data(), data.size(), 3));
  // Two frames back to back make one entry too.
  const std::string half = data.substr(0, data.size() / 2), rest = data.substr(data.size() / 2);
  std::string f1(ZSTD_compressBound(half.size()), '\0'), f2(ZSTD_compressBound(rest.size()), '\0');
  f1.resize(ZSTD_compress(f1.data(), f1.size(), half.data(), half.size(), 1));
  f2.resize(ZSTD_compress(f2.data(), f2.size(), rest.data(), rest.size(), 1));
  TempDir dir;
  // All three entries declare the full payload as their contents. One is a single level-3 frame,
  // one is two level-1 frames back to back, and one is a frame missing its last 9 bytes.
  write(dir.path() + "/z.zip",
        testing::build_zip(
            {{.name = "one", .data = data, .method = 93, .raw = one},
             {.name = "two", .data = data, .method = 93, .raw = f1 + f2},
             {.name = "cut", .data = data, .method = 93, .raw = one.substr(0, one.size() - 9)}}));
  auto archive = Archive::open_path(dir.path() + "/z.zip");
  ASSERT_TRUE(archive) << archive.error();
  EXPECT_EQ(read_entry(*archive, 0), data);
  EXPECT_EQ(read_entry(*archive, 1), data);
  auto cut = archive->open_entry(2);
  ASSERT_TRUE(cut);
  std::vector<uint8_t> buffer(1 << 16);
  Result<size_t> n;
  // Reads until an error or a 0. The cut frame must end in an error, and it must be the early-end
  // text, not a checksum error.
  while ((n = cut->read(buffer)) && *n > 0) {
  }
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error(), "invalid Zip archive: compressed data ends early");
}

}  // namespace
}  // namespace kelvane::zip
