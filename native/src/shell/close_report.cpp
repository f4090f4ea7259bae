/*
 * Turns the page's answer about unsaved work, or the lack of one, into the single line reported on
 * closing. Parsing never throws; malformed text becomes a line that quotes it.
 */
#include "shell/close_report.h"

#include <nlohmann/json.hpp>

namespace kelvane::shell {

std::optional<std::string> close_report(std::optional<std::string_view> json) {
  if (!json) return std::nullopt;
  // Invalid JSON yields a discarded value, which is neither null nor an array, so it is quoted as
  // unreadable. JSON null gives nothing.
  nlohmann::json answer = nlohmann::json::parse(*json, nullptr, false);
  if (answer.is_null()) return std::nullopt;
  if (!answer.is_array())
    return "Kelvane: closed; the page's answer about its unsaved work could not be read: " +
           std::string(*json);
  if (answer.empty()) return std::nullopt;
  std::string line = "Kelvane: closed with unsaved work: ";
  for (std::size_t i = 0; i < answer.size(); ++i) {
    if (i > 0) line += "; ";
    // Items that are not texts are written as JSON, so [3] gives "3".
    line += answer[i].is_string() ? answer[i].get<std::string>() : answer[i].dump();
  }
  // One line: a text with line breaks of its own is flattened.
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  return line;
}

std::string close_unasked_report(std::string_view reason) {
  return "Kelvane: closed without the page finishing its saves: " + std::string(reason);
}

std::string close_timeout_report() {
  // Prints whole seconds: 2000 ms gives "2 s".
  return "Kelvane: closed before the page finished its saves (no answer within " +
         std::to_string(kCloseWaitMs / 1000) + " s)";
}

}  // namespace kelvane::shell
