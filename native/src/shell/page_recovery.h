// What the shell does when the page's web process dies while the window is
// open: it loads the page again where it was, marked so that the page can say
// once that it was reloaded, unless the page keeps dying, in which case it
// stops. Plain logic, no GTK; the time is the caller's (steady clock), so the
// rule is tested without waiting. Main thread only.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace kelvane::shell {

// The query parameter that marks a load as a reload after a failure. The
// page takes it off its address at start and shows its notice once.
inline constexpr std::string_view kReloadedMarker = "kelvane-reloaded";

// Counts the page's unexpected deaths in a sliding window of time.
class PageDeaths {
 public:
  using Clock = std::chrono::steady_clock;

  // Reloading stops at the `limit`-th death within `window`.
  explicit PageDeaths(int limit = 3, Clock::duration window = std::chrono::seconds(30))
      : limit_(limit), window_(window) {}

  // Records a death at `now` (never earlier than the previous one). Returns
  // true when the page is to be loaded again; false when this death is the
  // `limit`-th within `window`, and from then on for every later death.
  bool record(Clock::time_point now);

  // True once reloading has stopped.
  bool gave_up() const { return gave_up_; }

  int limit() const { return limit_; }
  Clock::duration window() const { return window_; }

 private:
  int limit_;
  Clock::duration window_;
  std::deque<Clock::time_point> recent_;  // deaths within the window, oldest first
  bool gave_up_ = false;
};

// The address to load after a death. `shown` is the address the page showed
// when it died: on the page's own origin it is kept, path, query and
// fragment (the route), with kReloadedMarker added to its query (a marker
// already there is not doubled). Any other address (empty, about:blank, a
// page that was never ours) gives `start`, the window's start address, with
// the marker.
std::string reload_address(std::string_view shown, std::string_view start);

}  // namespace kelvane::shell
