/*
 * Exercises copy_file and write_whole_file in a fresh temporary folder per test: SetUp makes the
 * folder with mkdtemp, the helpers build paths in it and read, write and inspect files, and
 * TearDown removes everything. The tests check byte counts, contents and permission bits after
 * copies, symlink following, copies onto the same file or a hard link to it, the error texts for
 * refused sources and bad targets, and whole-file writes.
 */
#include "platform/file_copy.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvane {
namespace {

namespace fs = std::filesystem;

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/kelvane-copy-XXXXXX";
    // A null return means no folder was made, and the ASSERT stops the test before dir_ is used.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  // remove_all also takes the links, hard links and FIFO that the tests leave behind.
  void TearDown() override { fs::remove_all(dir_); }
  std::string p(const std::string& name) const { return dir_ + "/" + name; }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static mode_t mode_of(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
    // If stat fails, st stays zeroed and the result is 0.
    return st.st_mode & 07777;
  }
  std::string dir_;
};

TEST_F(FileCopyTest, CopiesContentsAndPermissionBits) {
  // The size is 3,145,745 bytes, which is 17 bytes past a whole number of mebibytes, so the copy
  // must handle a short last piece.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // Adding i / 4096 shifts each 4096-byte block, so a block that is repeated or misplaced in the
  // copy changes the bytes.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 4096);
  struct Case {
    const char* name;
    std::string bytes;
    mode_t mode;
  } cases[] = {{"empty", "", 0644}, {"small", "hello", 0751}, {"big", big, 0600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(p(c.name), c.bytes);
    chmod(p(c.name).c_str(), c.mode);
    // An existing target is truncated and takes the source's bits too.
    write(p(std::string(c.name) + ".out"), std::string(10000, 'z'));
    // No case uses 0777, so a matching mode afterwards proves the bits came from the source.
    chmod(p(std::string(c.name) + ".out").c_str(), 0777);
    auto n = copy_file(p(c.name), p(std::string(c.name) + ".out"));
    ASSERT_TRUE(n.has_value()) << n.error();
    // The value of copy_file is the number of bytes it copied.
    EXPECT_EQ(*n, c.bytes.size());
    EXPECT_EQ(read(p(std::string(c.name) + ".out")), c.bytes);
    EXPECT_EQ(mode_of(p(std::string(c.name) + ".out")), c.mode);
  }
}

TEST_F(FileCopyTest, FollowsSymlinksToRegularFiles) {
  write(p("real"), "data");
  fs::create_symlink(p("real"), p("link"));
  auto n = copy_file(p("link"), p("out"));
  ASSERT_TRUE(n.has_value()) << n.error();
  EXPECT_EQ(read(p("out")), "data");
  // The output is a regular file holding the target's bytes, not a copy of the link itself.
  EXPECT_FALSE(fs::is_symlink(p("out")));
}

TEST_F(FileCopyTest, CopyingAFileOntoItselfKeepsIt) {
  write(p("self"), "keep me");
  fs::create_hard_link(p("self"), p("hard"));
  // The same path and a hard link to the same inode must both leave the source's bytes intact.
  for (const char* target : {"self", "hard"}) {
    auto n = copy_file(p("self"), p(target));
    ASSERT_TRUE(n.has_value()) << n.error();
    EXPECT_EQ(read(p("self")), "keep me");
  }
}

TEST_F(FileCopyTest, Failures) {
  fs::create_directory(p("folder"));
  mkfifo(p("fifo").c_str(), 0644);
  fs::create_symlink(p("folder"), p("dirlink"));
  write(p("src"), "x");
  write(p("plain"), "x");
  struct Case {
    std::string from, to;
    const char* error;
  } cases[] = {
      {p("folder"), p("o1"), kNotARegularFile},
      {p("dirlink"), p("o2"), kNotARegularFile},
      {p("fifo"), p("o3"), kNotARegularFile},
      {p("missing"), p("o4"), "No such file or directory (os error 2)"},
      {p("src"), p("plain/o5"), "Not a directory (os error 20)"},
      {p("src"), p("nowhere/o6"), "No such file or directory (os error 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    auto n = copy_file(c.from, c.to);
    ASSERT_FALSE(n.has_value());
    EXPECT_EQ(n.error(), c.error);
  }
  // A refused directory source creates no target file.
  EXPECT_FALSE(fs::exists(p("o1")));
}

TEST_F(FileCopyTest, WritesWholeFiles) {
  write(p("old"), std::string(100, 'x'));
  ASSERT_TRUE(write_whole_file(p("old"), "new").has_value());
  EXPECT_EQ(read(p("old")), "new");
  // An empty write still creates the file.
  ASSERT_TRUE(write_whole_file(p("empty"), "").has_value());
  EXPECT_TRUE(fs::exists(p("empty")));
  // old is a regular file, so a path through it fails with ENOTDIR, reported in the "(os error N)"
  // form.
  auto bad = write_whole_file(p("old/x"), "y");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace kelvane
