// Serving the embedded front end: path resolution, fallbacks, decompression
// and content types, over a small table built here.
#include "shell/asset_server.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane::shell {
namespace {

// Brotli-compresses text at quality 5 as the table's entries are stored; the buffer starts at the
// encoder's worst-case bound plus slack and is then cut to the size the encoder reports.
std::vector<std::uint8_t> pack(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

// Both strings are built with an explicit length because kIco starts with NUL bytes, where a plain
// C-string constructor would stop.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest";
const std::string kIco = std::string("\x00\x00\x01\x00", 4) + "icon";

class AssetServerTest : public ::testing::Test {
 protected:
  // Entries are added in name order; the add for "/broken" is the fifth, so index 4 below must
  // stay in step with the order of these calls when one is added or removed.
  void SetUp() override {
    add("/about.html", "<p>about</p>");
    add("/assets/index-A1.css", "body{}");
    add("/assets/index-B2.js", "export const a = 1;");
    add("/assets/logo-C3.png", kPng);
    add("/broken", "");  // replaced by corrupt bytes below
    add("/docs/index.html", "<p>docs</p>");
    add("/favicon.ico", kIco);
    add("/index.html", "<!doctype html><title>entry</title>");
    add("/notes.bin", "plain words");
    add("/thumbnails/stl.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    // The "/broken" entry's packed bytes are replaced with bytes that do not decompress, so
    // serving it must count as a missing entry.
    packed_[4] = {0xff, 0xff, 0xff, 0x00, 0x12};
    for (size_t i = 0; i < names_.size(); ++i) entries_.push_back({names_[i], packed_[i]});
    table_ = AssetTable(entries_);
  }
  void add(const char* name, const std::string& text) {
    names_.push_back(name);
    packed_.push_back(pack(text));
  }
  std::vector<const char*> names_;
  std::vector<std::vector<std::uint8_t>> packed_;
  std::vector<AssetEntry> entries_;
  AssetTable table_;
};

// A path that finds no entry falls back to "/index.html" as text/html, so page routes such as
// "/models" load the entry page; a trailing slash is dropped, a name with ".html" or "/index.html"
// appended also matches, and percent-escapes are decoded first, so "/index%2Ehtml" finds
// "/index.html".
TEST_F(AssetServerTest, ResolvesPathsWithTheirFallbacks) {
  struct Case {
    const char* request;
    const char* served;
    const char* type;
  };
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/models", "/index.html", "text/html"},
      {"/projects/7f0c2b1e-0000-4000-8000-000000000000", "/index.html", "text/html"},
      {"/assets/index-A1.css", "/assets/index-A1.css", "text/css"},
      {"/assets/index-A1.css/", "/assets/index-A1.css", "text/css"},
      {"/assets/index-B2.js", "/assets/index-B2.js", "text/javascript"},
      {"/assets/logo-C3.png", "/assets/logo-C3.png", "image/png"},
      {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
      {"/index%2Ehtml", "/index.html", "text/html"},
      {"/thumbnails/stl.svg", "/thumbnails/stl.svg", "image/svg+xml"},
      {"/thumbnails/stl", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/broken", "/index.html", "text/html"},    // undecodable entry counts as missing
      {"/notes.bin", "/notes.bin", "text/html"},  // nothing identifies it
      {"/assets/%E0%A4", "/index.html", "text/html"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto served = serve_asset(table_, c.request);
    ASSERT_TRUE(served.has_value());
    EXPECT_EQ(served->name, c.served);
    EXPECT_EQ(served->content_type, c.type);
  }
}

// Nothing decompressed is kept between requests: each call decompresses again and returns the full
// original body.
TEST_F(AssetServerTest, DecompressesTheEntryOnEveryRequest) {
  auto first = serve_asset(table_, "/assets/logo-C3.png");
  auto second = serve_asset(table_, "/assets/logo-C3.png");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, kPng);
  EXPECT_EQ(second->body, kPng);
}

// find compares whole names: a trailing slash, a missing leading slash or a mere prefix finds
// nothing, and neither does an empty table.
TEST(AssetTableTest, FindMatchesExactly) {
  const std::uint8_t bytes[] = {1};
  const AssetEntry entries[] = {{"/a", bytes}, {"/a/b", bytes}, {"/b", bytes}};
  AssetTable table(entries);
  EXPECT_TRUE(table.find("/a"));
  EXPECT_TRUE(table.find("/a/b"));
  EXPECT_FALSE(table.find("/a/"));
  EXPECT_FALSE(table.find("a"));
  EXPECT_FALSE(table.find("/c"));
  EXPECT_FALSE(AssetTable().find("/a"));
}

// 3 MiB of one letter with a different letter every 4096 bytes packs to under a tenth of its size,
// so the decoder must grow its output far past the input's size; a stream cut in half and one with
// a single extra byte after its end are both refused.
TEST(BrotliTest, GrowsBeyondTheCompressedSizeAndRefusesDamage) {
  std::string big(3 << 20, 'k');  // compresses to a few bytes
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
  auto packed = pack(big);
  ASSERT_LT(packed.size(), big.size() / 10);
  auto out = brotli_decompress(packed);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, big);

  auto truncated = packed;
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(brotli_decompress(truncated));
  auto trailing = packed;
  trailing.push_back(0x00);
  EXPECT_FALSE(brotli_decompress(trailing));
}

// An escape without two hex digits after '%' stays as written; decoded bytes that are not valid
// UTF-8 become U+FFFD (EF BF BD), while a valid sequence such as %C3%A9 passes through.
TEST(PercentDecodeTest, DecodesAndRepairs) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"/a%20b", "/a b"}, {"%2Fhome%2Fu", "/home/u"}, {"100%", "100%"},        {"%zz", "%zz"},
      {"%4", "%4"},       {"%C3%A9", "\xc3\xa9"},     {"%FF", "\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kelvane::shell
