// What the shell says on standard error when the window closes with work of
// the page unfinished. Before it closes the window the shell asks the page
// to finish its pending saves; the page answers a JSON list of lines, one per
// thing it could not finish (empty when all is done). Plain C++, any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::shell {

// How long the shell waits for the page's answer before it closes anyway.
inline constexpr unsigned kCloseWaitMs = 2000;

// The one line (without newline) to write for the page's answer `json`, the
// JSON text of its value: nothing for an empty list or an absent answer
// (a page without the function answers an empty list or undefined). A list
// of texts gives "Kelvane: closed with unsaved work: " and its lines joined
// with "; "; any other answer says that it could not be read.
std::optional<std::string> close_report(std::optional<std::string_view> json);

// The line for a page that could not be asked (its process is gone, the
// script failed), with the engine's `reason`.
std::string close_unasked_report(std::string_view reason);

// The line for a page that did not answer within kCloseWaitMs.
std::string close_timeout_report();

}  // namespace kelvane::shell
