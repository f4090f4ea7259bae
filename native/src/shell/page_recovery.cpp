/*
 * Decides whether the page is loaded again after its web process dies, and at which address.
 * PageDeaths keeps recent death times in a deque trimmed to the window and latches gave_up_ once
 * the limit is reached; reload_address rebuilds an address so that it carries exactly one
 * kReloadedMarker parameter, placed before its fragment.
 */
#include "shell/page_recovery.h"

#include "shell/page_origin.h"

namespace kelvane::shell {

bool PageDeaths::record(Clock::time_point now) {
  if (gave_up_) return false;
  recent_.push_back(now);
  // A death exactly `window_` after an earlier one still falls within it.
  while (!recent_.empty() && now - recent_.front() > window_) recent_.pop_front();
  // With limit 3 and a 30 s window, deaths at 0, 10 and 25 s make the third one return false; a
  // third death at 31 s first trims the one at 0 s and returns true.
  if (static_cast<int>(recent_.size()) >= limit_) gave_up_ = true;
  return !gave_up_;
}

namespace {

bool is_marker(std::string_view parameter) {
  return parameter == kReloadedMarker ||
         (parameter.starts_with(kReloadedMarker) && parameter[kReloadedMarker.size()] == '=');
}

// `query` (without its "?") with every marker parameter dropped and one added.
std::string marked_query(std::string_view query) {
  std::string out;
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view parameter = query.substr(0, amp);
    if (!parameter.empty() && !is_marker(parameter)) {
      out.append(parameter);
      out.push_back('&');
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  out.append(kReloadedMarker);
  out.append("=1");
  return out;
}

}  // namespace

std::string reload_address(std::string_view shown, std::string_view start) {
  std::string_view address = is_own_page_address(shown) ? shown : start;
  std::string_view fragment;
  // The fragment is cut off first, so a '?' inside it stays part of it.
  if (std::size_t hash = address.find('#'); hash != std::string_view::npos) {
    fragment = address.substr(hash);
    address = address.substr(0, hash);
  }
  std::string_view query;
  if (std::size_t mark = address.find('?'); mark != std::string_view::npos) {
    query = address.substr(mark + 1);
    address = address.substr(0, mark);
  }
  std::string out(address);
  // The origin alone ("kelvane://localhost") gets its root path.
  if (out.find('/', out.find("//") + 2) == std::string::npos) out.push_back('/');
  out.push_back('?');
  out.append(marked_query(query));
  out.append(fragment);
  return out;
}

}  // namespace kelvane::shell
