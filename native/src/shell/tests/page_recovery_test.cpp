#include "shell/page_recovery.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kelvane::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// deaths and reloads run in parallel: reloads[i] is what record() must answer for deaths[i], so a
// length mismatch alone fails the comparison.
struct DeathCase {
  const char* name;
  std::vector<milliseconds> deaths;  // since the start, in order
  std::vector<bool> reloads;         // record's answer to each
};

// Makes gtest print a failing parameter as its case name instead of the struct's raw bytes.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.name; }

class PageDeathsTest : public ::testing::TestWithParam<DeathCase> {};

TEST_P(PageDeathsTest, ReloadsUntilTheThirdDeathWithinThirtySeconds) {
  const DeathCase& c = GetParam();
  PageDeaths deaths;
  // A fixed point on PageDeaths::Clock, so the cases depend only on offsets from it and the real
  // clock is never read.
  const PageDeaths::Clock::time_point start{seconds(1000)};
  std::vector<bool> answers;
  answers.reserve(c.deaths.size());
  for (milliseconds at : c.deaths) answers.push_back(deaths.record(start + at));
  EXPECT_EQ(answers, c.reloads);
  // gave_up() must be true exactly when the last answer was false; an empty list would expect
  // false.
  EXPECT_EQ(deaths.gave_up(), !c.reloads.empty() && !c.reloads.back());
}

// The two boundary cases show the window is inclusive: deaths at 0, 10 and 30 s give up, while 0,
// 10 and 30.001 s still reload. In WindowSlides the deaths at 0, 20 and 40 s span 40 s and reload,
// but 20, 40 and 45 s span 25 s, so the fourth stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageDeathsTest,
    ::testing::Values(DeathCase{"One", {milliseconds(0)}, {true}},
                      DeathCase{"TwoAtOnce", {milliseconds(0), milliseconds(1)}, {true, true}},
                      DeathCase{"ThreeAtOnce",
                                {milliseconds(0), milliseconds(1), milliseconds(2)},
                                {true, true, false}},
                      DeathCase{"ThirdExactlyThirtySecondsAfterTheFirst",
                                {seconds(0), seconds(10), seconds(30)},
                                {true, true, false}},
                      DeathCase{"ThirdJustOverThirtySecondsAfterTheFirst",
                                {seconds(0), seconds(10), seconds(30) + milliseconds(1)},
                                {true, true, true}},
                      // The window slides: the second, third and fourth fall within 30 s.
                      DeathCase{"WindowSlides",
                                {seconds(0), seconds(20), seconds(40), seconds(45)},
                                {true, true, true, false}},
                      DeathCase{"SpreadOutNeverGivesUp",
                                {seconds(0), seconds(20), seconds(40), seconds(60), seconds(80),
                                 seconds(100)},
                                {true, true, true, true, true, true}},
                      // Once stopped, a later death (long after) does not start it again.
                      DeathCase{"StaysStopped",
                                {seconds(0), seconds(1), seconds(2), seconds(600)},
                                {true, true, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a limit of 2 and a 5 s window, deaths at 50 and 56 s are 6 s apart and both reload. At 60 s
// the previous death was 4 s earlier, which makes two within 5 s, so it gives up.
TEST(PageDeathsLimits, LimitAndWindowAreTheCallers) {
  PageDeaths deaths(2, seconds(5));
  const PageDeaths::Clock::time_point t{seconds(50)};
  EXPECT_TRUE(deaths.record(t));
  EXPECT_TRUE(deaths.record(t + seconds(6)));
  EXPECT_FALSE(deaths.record(t + seconds(10)));
  EXPECT_TRUE(deaths.gave_up());
}

struct AddressCase {
  const char* name;
  const char* shown;
  const char* expected;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.shown; }

class ReloadAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ReloadAddressTest, KeepsTheRouteAndAddsTheMarkerOnce) {
  const AddressCase& c = GetParam();
  EXPECT_EQ(reload_address(c.shown, "kelvane://localhost/"), c.expected);
}

// The marker goes before any fragment and after existing parameters with &, and a ? after #
// belongs to the fragment. An existing kelvane-reloaded, with or without a value, is removed and
// appended once at the end. kelvane-reloadedx is another name and stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReloadAddressTest,
    ::testing::Values(
        AddressCase{"Root", "kelvane://localhost/", "kelvane://localhost/?kelvane-reloaded=1"},
        AddressCase{"OriginOnly", "kelvane://localhost", "kelvane://localhost/?kelvane-reloaded=1"},
        AddressCase{"Route", "kelvane://localhost/settings",
                    "kelvane://localhost/settings?kelvane-reloaded=1"},
        AddressCase{"ProjectRoute", "kelvane://localhost/projects/4f1c-9a",
                    "kelvane://localhost/projects/4f1c-9a?kelvane-reloaded=1"},
        AddressCase{"QueryKeptAsWritten", "kelvane://localhost/models?q=a%20b&tag=x+y",
                    "kelvane://localhost/models?q=a%20b&tag=x+y&kelvane-reloaded=1"},
        AddressCase{"FragmentKeptAfterTheQuery", "kelvane://localhost/about#news",
                    "kelvane://localhost/about?kelvane-reloaded=1#news"},
        AddressCase{"QueryAndFragment", "kelvane://localhost/models?q=1#top",
                    "kelvane://localhost/models?q=1&kelvane-reloaded=1#top"},
        AddressCase{"QuestionMarkInFragmentIsNotAQuery", "kelvane://localhost/about#a?b",
                    "kelvane://localhost/about?kelvane-reloaded=1#a?b"},
        // A page that died again before it took its marker off.
        AddressCase{"MarkerNotDoubled", "kelvane://localhost/settings?kelvane-reloaded=1",
                    "kelvane://localhost/settings?kelvane-reloaded=1"},
        AddressCase{"MarkerAmongOthers", "kelvane://localhost/m?a=1&kelvane-reloaded&b=2",
                    "kelvane://localhost/m?a=1&b=2&kelvane-reloaded=1"},
        AddressCase{"LookalikeParameterKept", "kelvane://localhost/m?kelvane-reloadedx=2",
                    "kelvane://localhost/m?kelvane-reloadedx=2&kelvane-reloaded=1"},
        AddressCase{"EmptyQuery", "kelvane://localhost/models?",
                    "kelvane://localhost/models?kelvane-reloaded=1"},
        // Not the page's own address: back to the start.
        AddressCase{"Empty", "", "kelvane://localhost/?kelvane-reloaded=1"},
        AddressCase{"Blank", "about:blank", "kelvane://localhost/?kelvane-reloaded=1"},
        AddressCase{"OtherSite", "https://example.com/settings",
                    "kelvane://localhost/?kelvane-reloaded=1"},
        AddressCase{"LookalikeHost", "kelvane://localhost.evil/settings",
                    "kelvane://localhost/?kelvane-reloaded=1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvane::shell
