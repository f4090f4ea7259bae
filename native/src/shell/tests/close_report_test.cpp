/*
 * Checks the lines written when the window closes: the one built from the page's JSON answer about
 * its unsaved work, and the fixed lines for a close the page could not answer and for a wait that
 * ran out.
 */
#include "shell/close_report.h"

#include <gtest/gtest.h>

namespace kelvane::shell {
namespace {

// An absent answer, null or an empty array give no line; array items are joined with "; ", a
// newline becomes a space and a non-string item is written as JSON; any other shape or unreadable
// text is quoted verbatim after the could-not-be-read prefix.
TEST(CloseReport, ThePageAnswerGivesOneLineOrNone) {
  struct Case {
    std::optional<std::string_view> json;
    std::optional<std::string> line;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},  // undefined: a page without the function
      {"null", std::nullopt},
      {"[]", std::nullopt},
      {R"(["notes of project p1 not saved: attempt to write a readonly database"])",
       "Kelvane: closed with unsaved work: notes of project p1 not saved: attempt to write a "
       "readonly database"},
      {R"(["a","b"])", "Kelvane: closed with unsaved work: a; b"},
      {R"(["two\nlines"])", "Kelvane: closed with unsaved work: two lines"},
      {R"([7])", "Kelvane: closed with unsaved work: 7"},
      {R"({"x":1})",
       R"(Kelvane: closed; the page's answer about its unsaved work could not be read: {"x":1})"},
      {"not json",
       "Kelvane: closed; the page's answer about its unsaved work could not be read: not json"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(close_report(c.json), c.line) << (c.json ? *c.json : "(absent)");
  }
}

// The unasked line appends the cause it is given; the timeout line takes no argument and names a 2
// s wait.
TEST(CloseReport, UnaskedAndLateLinesNameTheirCause) {
  EXPECT_EQ(close_unasked_report("the web process is gone"),
            "Kelvane: closed without the page finishing its saves: the web process is gone");
  EXPECT_EQ(close_timeout_report(),
            "Kelvane: closed before the page finished its saves (no answer within 2 s)");
}

}  // namespace
}  // namespace kelvane::shell
