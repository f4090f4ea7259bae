// The opening plugin's address rule and Range header parsing.
#include "shell/request_rules.h"

#include <charconv>
#include <regex>
#include <string>

namespace kelvane::shell {

bool shell_open_allowed(std::string_view address) {
  static const std::regex kPattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address.begin(), address.end(), kPattern);
}

namespace {

// Accepts only an unsigned decimal that fills the whole string; a sign, spaces, other text or
// overflow give no value.
std::optional<std::uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

RangeResult parse_byte_range(std::string_view header, std::uint64_t size, ByteRange& range) {
  header = trim(header);
  constexpr std::string_view kUnit = "bytes=";
  // A header that is not one well-formed range (another unit, several ranges, bad numbers, last
  // before first) answers kWhole, so the whole file is sent instead of an error.
  if (!header.starts_with(kUnit)) return RangeResult::kWhole;
  std::string_view spec = trim(header.substr(kUnit.size()));
  if (spec.find(',') != std::string_view::npos) return RangeResult::kWhole;
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return RangeResult::kWhole;
  std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
  if (a.empty()) {  // suffix range: the last n bytes
    auto n = number(b);
    if (!n) return RangeResult::kWhole;
    if (*n == 0 || size == 0) return RangeResult::kUnsatisfiable;
    // With size 100, "bytes=-30" gives 70 to 99 and "bytes=-500" gives 0 to 99.
    range.first = *n >= size ? 0 : size - *n;
    range.last = size - 1;
    return RangeResult::kPartial;
  }
  auto first = number(a);
  if (!first) return RangeResult::kWhole;
  std::optional<std::uint64_t> last;
  if (!b.empty()) {
    last = number(b);
    if (!last || *last < *first) return RangeResult::kWhole;
  }
  if (*first >= size) return RangeResult::kUnsatisfiable;
  range.first = *first;
  // An end past the file is clamped: with size 100, "bytes=90-200" gives 90 to 99, while
  // "bytes=100-" is unsatisfiable.
  range.last = last && *last < size ? *last : size - 1;
  return RangeResult::kPartial;
}

}  // namespace kelvane::shell
