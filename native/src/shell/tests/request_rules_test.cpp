// The opening plugin's address rule and Range header parsing.
#include "shell/request_rules.h"

#include <gtest/gtest.h>

namespace kelvane::shell {
namespace {

TEST(ShellOpenTest, OpensOnlyMailTelAndWebAddresses) {
  struct Case {
    const char* address;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.org/releases", true},
      {"http://a.b", true},
      {"mailto:someone@example.org", true},
      {"tel:12345", true},
      {"https://", false},
      {"https://x", false},  // needs a character after the first word character
      {"https:///etc/passwd", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"/usr/bin/xterm", false},
      {"ftp://example.org", false},
      {"HTTPS://example.org", false},
      {" https://example.org", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_open_allowed(c.address), c.allowed) << c.address;
}

TEST(ByteRangeTest, ReadsOneRange) {
  struct Case {
    const char* header;
    std::uint64_t size;
    RangeResult result;
    std::uint64_t first, last;
  };
  // bytes=-10 with size 100 gives 90..99, and an end past the size is clamped to 99. A start at or
  // past the size, or an empty suffix, is unsatisfiable. Reversed, multi-range, non-bytes,
  // non-numeric and overflowing headers fall back to the whole body.
  const Case cases[] = {
      {"", 100, RangeResult::kWhole, 0, 0},
      {"bytes=0-9", 100, RangeResult::kPartial, 0, 9},
      {"bytes=90-", 100, RangeResult::kPartial, 90, 99},
      {"bytes=90-200", 100, RangeResult::kPartial, 90, 99},
      {"bytes=-10", 100, RangeResult::kPartial, 90, 99},
      {"bytes=-500", 100, RangeResult::kPartial, 0, 99},
      {"bytes=100-", 100, RangeResult::kUnsatisfiable, 0, 0},
      {"bytes=0-", 0, RangeResult::kUnsatisfiable, 0, 0},
      {"bytes=-0", 100, RangeResult::kUnsatisfiable, 0, 0},
      {"bytes=9-3", 100, RangeResult::kWhole, 0, 0},
      {"bytes=0-1,5-6", 100, RangeResult::kWhole, 0, 0},
      {"items=0-1", 100, RangeResult::kWhole, 0, 0},
      {"bytes=a-b", 100, RangeResult::kWhole, 0, 0},
      {"bytes=18446744073709551616-", 100, RangeResult::kWhole, 0, 0},
  };
  for (const auto& c : cases) {
    ByteRange r;
    RangeResult got = parse_byte_range(c.header, c.size, r);
    EXPECT_EQ(got, c.result) << c.header;
    // first and last are compared only for a partial result; for any other result r is not
    // checked.
    if (got == RangeResult::kPartial) {
      EXPECT_EQ(r.first, c.first) << c.header;
      EXPECT_EQ(r.last, c.last) << c.header;
    }
  }
}

}  // namespace
}  // namespace kelvane::shell
