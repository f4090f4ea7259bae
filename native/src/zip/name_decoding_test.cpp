// Entry names: code page 437 through the whole table, lossy UTF-8, and the
// choice between them by flag bit 11.
#include "zip/name_decoding.h"

#include <gtest/gtest.h>

namespace kelvane::zip {
namespace {

struct NameCase {
  std::string raw;
  unsigned flags;
  std::string want;
};

TEST(NameDecoding, DecodesByFlag) {
  const NameCase cases[] = {
      {"models/body.stl", 0, "models/body.stl"},
      {"models/body.stl", 0x0800, "models/body.stl"},
      // "Grüße" in code page 437 (no flag).
      {"Gr\x81\xE1"
       "e.txt",
       0, "Grüße.txt"},
      // The same name as UTF-8 bytes without the flag reads as CP437.
      {"Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       0, "Gr├╝├ƒe.txt"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e.txt",
       0x0800, "Grüße.txt"},
      // Invalid UTF-8 under the flag: one U+FFFD per maximal invalid subpart.
      {"a\xFF"
       "b",
       0x0800,
       "a\xEF\xBF\xBD"
       "b"},
      {"a\xE2\x82"
       "b",
       0x0800,
       "a\xEF\xBF\xBD"
       "b"},
      {"\xED\xA0\x80", 0x0800, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", 0x0800, "\xF0\x9F\x98\x80"},
      {"end\xC3", 0x0800, "end\xEF\xBF\xBD"},
      // Backslashes and control bytes pass through unchanged.
      {"a\\b\x01", 0, "a\\b\x01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_entry_name(c.raw, c.flags), c.want) << c.raw;
  }
}

TEST(NameDecoding, Cp437HighHalfIsComplete) {
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
  const std::string text = decode_cp437(all);
  // Every byte gives one character; none is lost or replaced.
  EXPECT_EQ(decode_utf8_lossy(text), text);
  EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_EQ(text.substr(0, 2), "Ç");
  EXPECT_EQ(text.substr(text.size() - 2), "\xC2\xA0");  // 0xFF: no-break space
  EXPECT_NE(text.find("░▒▓"), std::string::npos);
  EXPECT_NE(text.find("αß"), std::string::npos);
}

}  // namespace
}  // namespace kelvane::zip
