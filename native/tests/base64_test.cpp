/*
 * Tests base64_decode three ways: canonical texts with known bytes, text the test encodes itself
 * from prefixes of all 256 byte values, and malformed inputs whose exact error strings must match.
 * The rejection cases show that whitespace, CR/LF, URL-safe symbols, a data-URL prefix, missing
 * padding and padding in the middle each fail.
 */
#include "platform/base64.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

TEST(Base64Test, DecodesCanonicalText) {
  struct Case {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"QUJDRA==", "ABCD"},
      {"+/+/", "\xfb\xff\xbf"},
      {"AAAA", std::string(3, '\0')},
  };
  for (const auto& c : cases) {
    // "QUI=" carries 16 bits in three symbols plus one pad and decodes to two bytes; "AAAA" shows
    // zero bytes survive as data.
    auto out = base64_decode(c.text);
    ASSERT_TRUE(out.has_value()) << c.text << ": " << out.error();
    EXPECT_EQ(*out, c.bytes) << c.text;
  }
}

TEST(Base64Test, RoundTripsEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // Encoded with the standard alphabet and padding.
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Lengths 254, 255 and 256 leave 2, 0 and 1 bytes after the last full group of three, so the
  // text ends with one '=', none, or two.
  for (size_t len : {size_t{254}, size_t{255}, size_t{256}}) {
    std::string in = bytes.substr(0, len), text;
    for (size_t i = 0; i < in.size(); i += 3) {
      // Packs up to three bytes into the low 24 bits of v, with absent trailing bytes left zero: a
      // final lone byte 0xFF gives v = 0xFF0000 and the text "/w==".
      uint32_t v = static_cast<uint8_t>(in[i]) << 16;
      if (i + 1 < in.size()) v |= static_cast<uint8_t>(in[i + 1]) << 8;
      if (i + 2 < in.size()) v |= static_cast<uint8_t>(in[i + 2]);
      text += kAlphabet[(v >> 18) & 63];
      text += kAlphabet[(v >> 12) & 63];
      text += i + 1 < in.size() ? kAlphabet[(v >> 6) & 63] : '=';
      text += i + 2 < in.size() ? kAlphabet[v & 63] : '=';
    }
    auto out = base64_decode(text);
    ASSERT_TRUE(out.has_value()) << out.error();
    EXPECT_EQ(*out, in);
  }
}

// An error names the byte value and its offset. "QUJDRA==\r\n" reports the first '=' at offset 6,
// not the CR. "QR==" fails on R (index 17) because its low four bits are not zero, and a one-byte
// group would drop them.
TEST(Base64Test, RejectsWithTheDecoderTexts) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"data:image/webp;base64,QQ==", "Invalid symbol 58, offset 4."},
      {"QUJD\nRUZH", "Invalid symbol 10, offset 4."},
      {"QUJD\n", "Invalid symbol 10, offset 4."},
      {"QUJDRA==\r\n", "Invalid symbol 61, offset 6."},
      {"QUJDRUZH\r\n", "Invalid symbol 13, offset 8."},
      {" QUJD", "Invalid symbol 32, offset 0."},
      {"QU-_", "Invalid symbol 45, offset 2."},
      {"QQ==QQ==", "Invalid symbol 61, offset 2."},
      {"Q===", "Invalid symbol 61, offset 1."},
      {"====", "Invalid symbol 61, offset 0."},
      {"QQ=A", "Invalid symbol 61, offset 2."},
      {"QUJDR", "Invalid input length: 5"},
      {"Q", "Invalid input length: 1"},
      {"QQ", "Invalid padding"},
      {"QUI", "Invalid padding"},
      {"QQ=", "Invalid padding"},
      {"QUJDRA", "Invalid padding"},
      {"QR==", "Invalid last symbol 82, offset 1."},
      {"QUJ=", "Invalid last symbol 74, offset 2."},
  };
  // A length of 1 mod 4 is an input-length error, while two or three symbols with no padding
  // ("QQ", "QUI") or a short padded tail ("QQ=") are reported as invalid padding.
  for (const auto& c : cases) {
    auto out = base64_decode(c.text);
    ASSERT_FALSE(out.has_value()) << c.text;
    EXPECT_EQ(out.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace kelvane
