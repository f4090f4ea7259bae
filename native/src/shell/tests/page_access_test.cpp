// The page's own address, and opening and reading local files for it.
#include "shell/page_access.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "shell/page_origin.h"

namespace kelvane::shell {
namespace {

namespace fs = std::filesystem;

// Only scheme "kelvane" with host exactly "localhost" and no port counts; a path, query or
// fragment may follow, but a port, a longer host, another host or scheme, about: pages and the
// empty string do not.
TEST(PageAccessTest, OwnPageAddress) {
  struct Case {
    const char* uri;
    bool own;
  };
  const Case cases[] = {
      {"kelvane://localhost", true},
      {"kelvane://localhost/", true},
      {"kelvane://localhost/models?x=1", true},
      {"kelvane://localhost#top", true},
      {"kelvane://localhost:8080/", false},
      {"kelvane://localhost.evil/", false},
      {"kelvane://localhostx/", false},
      {"kelvane://other/", false},
      {"https://localhost/", false},
      {"about:blank", false},
      {"about:srcdoc", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_own_page_address(c.uri), c.own) << c.uri;
}

// Each test gets a fresh directory from mkdtemp holding a ten-byte digits.txt and an empty
// empty.bin; TearDown removes it whole.
class LocalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvane-page-access-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ / "digits.txt") << "0123456789";
    std::ofstream(dir_ / "empty.bin");
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string at(const char* name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// Only a missing file gives 404; a relative or empty path, an empty scope, an embedded NUL (shown
// as %00 in the text) or anything other than a regular file gives 403, and each text ends with the
// path and the system's or the refusal's reason.
TEST_F(LocalFileTest, RefusesWhatAssetRefusesWithItsTexts) {
  ASSERT_EQ(mkfifo(at("fifo").c_str(), 0600), 0);
  // A bound Unix socket leaves a node that open fails on with "No such device or address", and
  // that failure is reported as 403 like the other non-regular files.
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sock_path = at("sock");
  // sun_path is a fixed-size array, so the test stops before copying a path that would not fit;
  // the zero fill from addr{} ends the copied name.
  ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
  sock_path.copy(addr.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  struct Case {
    std::string scope, path;
    int status;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"**", at("missing.stl"), 404,
       "Error opening file " + at("missing.stl") + ": No such file or directory"},
      {"**", dir_.string(), 403, "Error opening file " + dir_.string() + ": Is a directory"},
      {"**", at("fifo"), 403, "Error opening file " + at("fifo") + ": Not a regular file"},
      {"**", "/dev/null", 403, "Error opening file /dev/null: Not a regular file"},
      {"**", sock_path, 403, "Error opening file " + sock_path + ": No such device or address"},
      {"**", at("digits.txt/x"), 403,
       "Error opening file " + at("digits.txt/x") + ": Not a directory"},
      {"**", "relative/file.stl", 403, "path not allowed: relative/file.stl"},
      {"**", "", 403, "path not allowed: "},
      // The system would read digits.txt: the path is refused whole.
      {"**", at("digits.txt") + std::string("\0.stl", 5), 403,
       "path not allowed: " + at("digits.txt") + "%00.stl"},
      {"", at("digits.txt"), 403, "path not allowed: " + at("digits.txt")},
  };
  for (const Case& c : cases) {
    auto file = open_local_file(c.scope, c.path);
    ASSERT_FALSE(file.has_value()) << c.path;
    EXPECT_EQ(file.error().status, c.status) << c.path;
    EXPECT_EQ(file.error().text, c.text);
  }
  close(sock);
}

// read_at fills at most the buffer from the offset and returns the count; at or past the end it
// returns 0 rather than an error, so offset 8 with room 4 on ten bytes gives "89".
TEST_F(LocalFileTest, ReadsFromAnOffsetAsMuchAsFits) {
  struct Case {
    const char* name;
    std::uint64_t offset;
    std::size_t room;
    std::string bytes;
  };
  const Case cases[] = {
      {"digits.txt", 0, 10, "0123456789"}, {"digits.txt", 0, 4, "0123"}, {"digits.txt", 8, 4, "89"},
      {"digits.txt", 10, 4, ""},           {"digits.txt", 12, 4, ""},    {"empty.bin", 0, 4, ""},
  };
  for (const Case& c : cases) {
    auto file = open_local_file("**", at(c.name));
    ASSERT_TRUE(file.has_value()) << file.error().text;
    std::vector<std::byte> room(c.room);
    auto n = read_at(*file, at(c.name), c.offset, room);
    ASSERT_TRUE(n.has_value()) << n.error();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.data()), *n), c.bytes)
        << c.name << " at " << c.offset;
  }
}

// The buffer is sized from the ten bytes seen at open; once the file is cut to 4, read_at reports
// the shortfall as an error instead of returning a short count.
TEST_F(LocalFileTest, FailsWhenTheFileGetsShorterWhileRead) {
  auto file = open_local_file("**", at("digits.txt"));
  ASSERT_TRUE(file.has_value());
  fs::resize_file(at("digits.txt"), 4);
  std::vector<std::byte> bytes(file->size());
  auto read = read_at(*file, at("digits.txt"), 0, bytes);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(),
            "Error reading file " + at("digits.txt") + ": the file got shorter while it was read");
}

}  // namespace
}  // namespace kelvane::shell
