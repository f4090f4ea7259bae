// The gzip of large answers must inflate, with any gzip reader, to exactly
// the text that went in.
#include "shell/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

namespace kelvane::shell {
namespace {

std::string gunzip(const std::string& packed) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
  std::string out;
  char buffer[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  EXPECT_EQ(rc, Z_STREAM_END);
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the gzip member";
  inflateEnd(&z);
  return out;
}

TEST(GzipTest, InflatesToTheSameText) {
  std::string list = "[";
  for (int i = 0; i < 20000; ++i)
    list += R"({"id":"m)" + std::to_string(i) + R"(","name":"Bracket ü )" + std::to_string(i) +
            R"("},)";
  list.back() = ']';
  // Random bytes do not shrink: the output buffer has to grow past its guess.
  std::string noise(300000, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());

  for (const std::string& text : {list, noise, std::string()}) {
    auto packed = gzip_fast(text);
    ASSERT_TRUE(packed.has_value());
    ASSERT_GE(packed->size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[0]), 0x1f);
    EXPECT_EQ(static_cast<unsigned char>((*packed)[1]), 0x8b);
    EXPECT_EQ(gunzip(*packed), text);
  }
  EXPECT_LT(gzip_fast(list)->size(), list.size() / 5);
}

}  // namespace
}  // namespace kelvane::shell
