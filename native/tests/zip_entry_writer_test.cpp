// The archive entries written ahead: every worker count gives each entry's
// own result in index order, and whatever isn't taken leaves nothing behind.
#include "commands/zip_entry_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "driver_harness.h"
#include "zip/test_zip_writer.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using zip::testing::build_zip;
using zip::testing::TestEntry;

// pread reads from an explicit offset that starts at 0, so the descriptor's own position is never
// used or moved. The loop stops on 0 (end of file) or on an error, keeping what it has read.
std::string contents_of(const StagedFile& file) {
  std::string out;
  char buf[65536];
  off_t at = 0;
  ssize_t n;
  while ((n = ::pread(file.fd(), buf, sizeof buf, at)) > 0) {
    out.append(buf, static_cast<size_t>(n));
    at += n;
  }
  return out;
}

// All three fields empty is the expected result of a folder entry, which is never written.
struct Expected {
  std::optional<std::string> open_error;
  std::optional<std::string> write_error;
  std::optional<std::string> contents;  // a file entry written
};

TEST(EntryWriter, EachEntryGetsItsOwnResultWhateverTheWorkers) {
  // 300000 bytes is more than contents_of's 65536-byte buffer, so reading it back takes several
  // pread calls.
  const std::string big(300000, 'b');
  const std::vector<TestEntry> entries = {
      {.name = "d/"},
      {.name = "a.stl", .data = "stored"},
      {.name = "d/b.obj", .data = big, .method = 8},
      {.name = "bad.stl", .data = "checksum", .crc = 9},
      {.name = "locked.stl", .data = "secret", .flags = 1},
      {.name = "short.stl", .data = "declared smaller", .method = 8, .declared_size = 4},
      {.name = "last.svg", .data = "<svg/>", .method = 8},
  };
  // Row by row: the folder gives nothing; a wrong crc opens but fails while writing; flags 1 fails
  // at open; declared_size 4, smaller than the real data, fails while writing.
  const Expected expected[] = {
      {},
      {.contents = "stored"},
      {.contents = big},
      {.write_error = "Invalid checksum"},
      {.open_error = "unsupported Zip archive: Password required to decrypt file"},
      {.write_error = "invalid Zip archive: entry size does not match the central directory"},
      {.contents = "<svg/>"},
  };
  testing::TempHome dir;
  const std::string zip_path = dir.path() + "/in.zip";
  testing::write_file(zip_path, build_zip(entries));
  auto archive = zip::Archive::open_path(zip_path);
  ASSERT_TRUE(archive) << archive.error();
  std::vector<bool> to_write(entries.size());
  // Only non-folder entries are marked for writing, yet take(0) on the folder still has to answer
  // an empty result.
  for (size_t i = 0; i < entries.size(); ++i) to_write[i] = !archive->entry(i).is_folder();
  fs::create_directories(dir.path() + "/staging");
  fs::create_directories(dir.path() + "/target");
  // Both folders are handed to the writer as open directory descriptors, not as paths.
  const Fd staging(::open((dir.path() + "/staging").c_str(), O_RDONLY | O_DIRECTORY));
  const Fd target(::open((dir.path() + "/target").c_str(), O_RDONLY | O_DIRECTORY));

  // A fresh writer is built for each worker count, and each one must give the same answers.
  for (unsigned workers : {0u, 1u, 4u}) {
    SCOPED_TRACE(workers);
    EntryWriter writer(*archive, to_write, staging.get(), target.get(), workers);
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(entries[i].name);
      // Entries are taken strictly in index order, whatever order the workers finished in.
      WrittenEntry got = writer.take(i);
      EXPECT_EQ(got.open_error, expected[i].open_error);
      EXPECT_EQ(got.write_error, expected[i].write_error);
      ASSERT_EQ(got.file.has_value(), expected[i].contents.has_value());
      if (got.file) {
        EXPECT_EQ(contents_of(*got.file), *expected[i].contents);
        EXPECT_EQ(got.size, expected[i].contents->size());
      }
    }
  }
  // Every entry was taken and none placed, so both folders must be empty once each writer is gone.
  EXPECT_TRUE(fs::is_empty(dir.path() + "/staging"));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/target"));
}

TEST(EntryWriter, EntriesNotTakenLeaveNothing) {
  std::vector<TestEntry> entries;
  // 100 entries of 20000 compressed bytes, with a letter cycling through 'a'..'z', so four workers
  // have plenty to write ahead.
  for (int i = 0; i < 100; ++i) {
    entries.push_back({.name = "p" + std::to_string(i) + ".stl",
                       .data = std::string(20000, static_cast<char>('a' + i % 26)),
                       .method = 8});
  }
  testing::TempHome dir;
  const std::string zip_path = dir.path() + "/in.zip";
  testing::write_file(zip_path, build_zip(entries));
  auto archive = zip::Archive::open_path(zip_path);
  ASSERT_TRUE(archive) << archive.error();
  fs::create_directories(dir.path() + "/target");
  const Fd target(::open((dir.path() + "/target").c_str(), O_RDONLY | O_DIRECTORY));
  {
    // No staging folder: the files are made nameless beside the target.
    EntryWriter writer(*archive, std::vector<bool>(entries.size(), true), -1, target.get(), 4);
    WrittenEntry first = writer.take(0);
    ASSERT_TRUE(first.file);
    // place gives the staged file the name p0.stl inside the target folder.
    ASSERT_TRUE(first.file->place("p0.stl"));
    (void)writer.take(1);  // taken, never placed
  }
  // After the writer is destroyed, the placed file stays with its bytes.
  EXPECT_EQ(testing::read_file(dir.path() + "/target/p0.stl"), entries[0].data);
  size_t left = 0;
  for (const auto& e : fs::directory_iterator(dir.path() + "/target")) {
    (void)e;
    ++left;
  }
  // Only p0.stl is left: entry 1, taken but never placed, and the 98 never taken leave no file
  // behind.
  EXPECT_EQ(left, 1u);
}

}  // namespace
}  // namespace kelvane
