// The central directory and entry opening on small archives built in the
// test, each showing one rule of the reader.
#include "zip/archive.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "zip/test_zip_writer.h"

namespace kelvane::zip {
namespace {

using testing::build_zip;
using testing::TestEntry;

// Writes the bytes into an anonymous in-memory file and opens that as an archive. EXPECT rather
// than ASSERT is used because ASSERT can't return from a function with a value. The write leaves
// the file offset at the end, which doesn't matter because the Archive reads with positioned reads
// only.
Result<Archive> open_bytes(const std::string& bytes) {
  const int fd = memfd_create("zip-test", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  return Archive::open(File(fd));
}

// Reads entry `i` to its end: the contents or the error text.
Result<std::string> read_all(const Archive& archive, size_t i) {
  // An error from open_entry and an error from read come back in the same form, so the tests
  // compare one error text whichever step fails.
  auto stream = archive.open_entry(i);
  if (!stream) return std::unexpected(stream.error());
  std::string out;
  // With a 1000-byte buffer, a 300000-byte entry takes about 300 reads, which exercises many
  // partial reads.
  std::vector<uint8_t> buffer(1000);
  while (true) {
    auto n = stream->read(buffer);
    if (!n) return std::unexpected(n.error());
    // A read of 0 comes only after the stream has checked the CRC-32 and size, so returning here
    // means the whole entry was found sound.
    if (*n == 0) return out;
    out.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
}

std::string text_of(size_t n) {
  std::string s;
  for (size_t i = 0; s.size() < n; ++i)
    s += "line " + std::to_string(i * 7919 % 1000) + " of the model\n";
  s.resize(n);
  return s;
}

TEST(Archive, ReadsEntriesByIndex) {
  const std::string body = text_of(300000);
  // The four entries cover a folder with a trailing slash, a 300000-byte deflated file, a short
  // "plain" entry and a folder marked only by trailing backslashes.
  auto archive = open_bytes(build_zip({{.name = "dir/", .data = ""},
                                       {.name = "dir/a.stl", .data = body, .method = 8},
                                       {.name = "b.txt", .data = "plain"},
                                       {.name = "win\\dir\\", .data = ""}}));
  ASSERT_TRUE(archive) << archive.error();
  ASSERT_EQ(archive->size(), 4u);
  EXPECT_TRUE(archive->entry(0).is_dir);
  EXPECT_FALSE(archive->entry(1).is_dir);
  EXPECT_TRUE(archive->entry(3).is_dir);  // a trailing backslash marks a folder too
  // Entry 1 is read, then entry 2, then entry 1 again. This shows that each open_entry starts
  // afresh and earlier streams leave no state behind.
  EXPECT_EQ(read_all(*archive, 1).value(), body);
  EXPECT_EQ(read_all(*archive, 2).value(), "plain");
  // Entries can be opened in any order and again.
  EXPECT_EQ(read_all(*archive, 1).value(), body);
}

TEST(Archive, FailuresGiveTheirTexts) {
  struct Case {
    const char* what;
    TestEntry entry;
    std::string want;
  };
  // Each case is a one-entry archive that opens cleanly; the failure appears while opening or
  // reading the entry. The deflated CRC case needs 5000 bytes so that the mismatch is found only
  // after real decompression. local_method makes the local header's method differ from the central
  // directory's.
  const Case cases[] = {
      {"encrypted",
       {.name = "e.stl", .data = "x", .flags = 1},
       "unsupported Zip archive: Password required to decrypt file"},
      {"unknown method",
       {.name = "p.stl", .data = "x", .method = 98},
       "unsupported Zip archive: Compression method not supported"},
      {"wrong CRC", {.name = "c.stl", .data = "contents", .crc = 1234}, "Invalid checksum"},
      {"wrong CRC, deflated",
       {.name = "c.stl", .data = text_of(5000), .method = 8, .crc = 1},
       "Invalid checksum"},
      {"local header disagrees",
       {.name = "l.stl", .data = "x", .local_method = 8},
       "invalid Zip archive: local file header disagrees with central directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto archive = open_bytes(build_zip({c.entry}));
    ASSERT_TRUE(archive) << archive.error();
    auto got = read_all(*archive, 0);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), c.want);
  }
}

// One entry's data is a deflate stream cut in half; the other's is 64 bytes of 0xFF. Only the
// "invalid Zip archive: " prefix is checked, because the rest of the text depends on where
// decoding breaks.
TEST(Archive, DamagedDeflateDataIsAnError) {
  const std::string body = text_of(20000);
  const std::string packed = testing::raw_deflate(body);
  const TestEntry cases[] = {
      {.name = "cut.stl", .data = body, .method = 8, .raw = packed.substr(0, packed.size() / 2)},
      {.name = "junk.stl", .data = "abc", .method = 8, .raw = std::string(64, '\xFF')},
  };
  for (const TestEntry& e : cases) {
    auto archive = open_bytes(build_zip({e}));
    ASSERT_TRUE(archive) << archive.error();
    auto got = read_all(*archive, 0);
    ASSERT_FALSE(got) << e.name;
    EXPECT_TRUE(got.error().starts_with("invalid Zip archive: ")) << got.error();
  }
}

// The 777 leading bytes play the part of a self-extractor stub, so every directory offset must be
// taken relative to the archive data. The Zip64 extra fields must still yield the real sizes.
TEST(Archive, Zip64ExtraFieldsAndLeadingBytes) {
  const std::string body = text_of(1000);
  auto archive = open_bytes(build_zip({{.name = "a.obj", .data = body, .method = 8, .zip64 = true},
                                       {.name = "b.obj", .data = "second", .zip64 = true}},
                                      std::string(777, 'S'), "comment"));
  ASSERT_TRUE(archive) << archive.error();
  ASSERT_EQ(archive->size(), 2u);
  EXPECT_EQ(archive->entry(0).uncompressed_size, body.size());
  EXPECT_EQ(archive->comment(), "comment");
  EXPECT_EQ(read_all(*archive, 0).value(), body);
  EXPECT_EQ(read_all(*archive, 1).value(), "second");
}

TEST(Archive, RefusesWhatIsNotAnArchive) {
  const std::string good = build_zip({{.name = "a.stl", .data = "solid"}});
  // The bad inputs are an empty file, plain text, an archive missing its last 5 bytes, and one
  // missing its first 20 bytes. In the last, the stored directory offset points past the end of
  // the remaining data.
  const std::string cases[] = {
      "", "not a zip file at all, just text", good.substr(0, good.size() - 5),  // end record cut
      good.substr(20),  // directory offset now points past the data
  };
  for (const auto& bytes : cases) {
    auto archive = open_bytes(bytes);
    ASSERT_FALSE(archive) << bytes.size();
    EXPECT_TRUE(archive.error().starts_with("invalid Zip archive: ")) << archive.error();
  }
}

TEST(Archive, EmptyArchiveOpens) {
  // An archive with no entries still has an end record, so it opens with size 0 instead of
  // failing.
  auto archive = open_bytes(build_zip({}));
  ASSERT_TRUE(archive) << archive.error();
  EXPECT_EQ(archive->size(), 0u);
}

TEST(Archive, MissingFileIsAnIoError) {
  // The OS error is expected in full, with its message and its number in the "os error N" form.
  auto archive = Archive::open_path("/nonexistent/archive.zip");
  ASSERT_FALSE(archive);
  EXPECT_EQ(archive.error(), "i/o error: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace kelvane::zip
