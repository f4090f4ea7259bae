/*
 * Checks format_rfc3339's UTC text and its fraction rule, checks that now_rfc3339 has the same
 * shape, and checks that new_id gives distinct lowercase version 4 UUIDs.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "platform/clock.h"
#include "platform/ids.h"

namespace kelvane {
namespace {

// The fraction uses 3, 6 or 9 digits, the fewest that show the nanoseconds exactly: 5,000,000 ns
// gives .005, 123,456,000 gives .123456, and 1 ns needs all nine.
TEST(Rfc3339, FractionIsLeftOutOrAsShortAsTheTimeAllows) {
  struct Case {
    int64_t seconds;
    uint32_t nanos;
    const char* text;
  } cases[] = {
      {0, 0, "1970-01-01T00:00:00+00:00"},
      {1781234567, 0, "2026-06-12T03:22:47+00:00"},
      {1781234567, 5'000'000, "2026-06-12T03:22:47.005+00:00"},
      {1781234567, 120'000'000, "2026-06-12T03:22:47.120+00:00"},
      {1781234567, 123'456'000, "2026-06-12T03:22:47.123456+00:00"},
      {1781234567, 1'000, "2026-06-12T03:22:47.000001+00:00"},
      {1781234567, 123'456'789, "2026-06-12T03:22:47.123456789+00:00"},
      {1781234567, 1, "2026-06-12T03:22:47.000000001+00:00"},
      {951782400, 0, "2000-02-29T00:00:00+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_rfc3339(c.seconds, c.nanos), c.text);
}

TEST(Rfc3339, NowHasTheShape) {
  // Accepts only the three fraction widths the formatter can produce, or no fraction at all.
  std::regex shape(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)");
  EXPECT_TRUE(std::regex_match(now_rfc3339(), shape));
}

TEST(NewId, IsAVersion4UuidAndFresh) {
  // Fixes the version nibble at 4 and the variant nibble at 8 to b.
  std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = new_id();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(std::regex_match(id, shape)) << id;
    EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
  }
}

}  // namespace
}  // namespace kelvane
