// StagedFile: nothing is named before it is placed, names are never taken
// from a file with other bytes, and a dropped file leaves nothing.
#include "platform/staged_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace kelvane {
namespace {

namespace fs = std::filesystem;

// Each test gets a temporary root named after the process id. It holds open descriptors on a
// staging folder and a target folder, and every StagedFile is created against them.
class StagedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("kelvane-staged-" + std::to_string(getpid()));
    // Leftovers from an earlier run with the same process id are cleared first.
    fs::remove_all(root_);
    fs::create_directories(root_ / "staging");
    fs::create_directories(root_ / "target");
    staging_ = *open_folder_fd((root_ / "staging").string());
    target_ = *open_folder_fd((root_ / "target").string());
  }
  void TearDown() override { fs::remove_all(root_); }

  // Stages `bytes` and places them as `name`.
  Placed place(const std::string& bytes, const std::string& name) {
    auto staged = StagedFile::create(staging_.get(), target_.get());
    EXPECT_TRUE(staged) << staged.error();
    EXPECT_EQ(::write(staged->fd(), bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    // place answers a Placed record: the name used, and whether an identical existing file was
    // shared.
    auto placed = staged->place(name);
    EXPECT_TRUE(placed) << placed.error();
    return *placed;
  }
  std::string read(const std::string& name) {
    std::ifstream f(root_ / "target" / name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::set<std::string> names(const char* folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(root_ / folder)) {
      out.insert(e.path().filename().string());
    }
    return out;
  }

  fs::path root_;
  Fd staging_;
  Fd target_;
};

// The same bytes under a taken name reuse that file and are marked shared. Different bytes move on
// to the next free numbered name, and a later B matches part (2).stl again. Staging is empty after
// every placement.
TEST_F(StagedFileTest, PlacesUnderFreeNamesAndSharesIdenticalFiles) {
  EXPECT_EQ(place("A", "part.stl").name, "part.stl");
  const Placed same = place("A", "part.stl");
  EXPECT_EQ(same.name, "part.stl");
  EXPECT_TRUE(same.shared);
  EXPECT_EQ(place("B", "part.stl").name, "part (2).stl");
  EXPECT_EQ(place("C", "part.stl").name, "part (3).stl");
  EXPECT_EQ(place("B", "part.stl").name, "part (2).stl");  // shared again
  EXPECT_EQ(read("part.stl"), "A");
  EXPECT_EQ(read("part (2).stl"), "B");
  EXPECT_EQ(read("part (3).stl"), "C");
  EXPECT_TRUE(names("staging").empty());
}

// A StagedFile dropped without place leaves no file in either folder. replace then overwrites an
// existing name in one step, leaving just the one file.
TEST_F(StagedFileTest, DroppedFilesLeaveNothingAndReplaceSwapsAtOnce) {
  {
    auto staged = StagedFile::create(staging_.get(), target_.get());
    ASSERT_TRUE(staged);
    ASSERT_EQ(::write(staged->fd(), "partial", 7), 7);
  }
  EXPECT_TRUE(names("target").empty());
  EXPECT_TRUE(names("staging").empty());

  place("old cover", "m_cover.png");
  auto staged = StagedFile::create(staging_.get(), target_.get());
  ASSERT_TRUE(staged);
  ASSERT_EQ(::write(staged->fd(), "new cover", 9), 9);
  ASSERT_TRUE(staged->replace("m_cover.png"));
  EXPECT_EQ(read("m_cover.png"), "new cover");
  EXPECT_EQ(names("target"), std::set<std::string>{"m_cover.png"});
}

// A folder or a symbolic link already holding the name is an error. It is not a reason to choose a
// numbered name, and the link is not followed.
TEST_F(StagedFileTest, FoldersAndLinksHoldingTheNameFail) {
  fs::create_directory(root_ / "target" / "dir.stl");
  fs::create_symlink("/etc/hostname", root_ / "target" / "link.stl");
  for (const auto& [name, text] :
       {std::pair{"dir.stl", "Is a directory (os error 21)"},
        std::pair{"link.stl", "Too many levels of symbolic links (os error 40)"}}) {
    auto staged = StagedFile::create(staging_.get(), target_.get());
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->place(name).error(), text);
  }
}

// numbered_name inserts " (n)" before the last extension only, and a name whose only dot is its
// first character counts as having none. format_size uses decimal units with one decimal place
// above plain bytes, so 999,990 bytes shows as "1.0 MB".
TEST(StagedFileNames, NumberedNamesAndSizes) {
  EXPECT_EQ(numbered_name("part.stl", 2), "part (2).stl");
  EXPECT_EQ(numbered_name("a.tar.gz", 3), "a.tar (3).gz");
  EXPECT_EQ(numbered_name("README", 2), "README (2)");
  EXPECT_EQ(numbered_name(".hidden", 2), ".hidden (2)");
  EXPECT_EQ(format_size(512), "512 bytes");
  EXPECT_EQ(format_size(1'200'000'000), "1.2 GB");
  EXPECT_EQ(format_size(10'000'000'000), "10.0 GB");
  EXPECT_EQ(format_size(999'990), "1.0 MB");
}

}  // namespace
}  // namespace kelvane
