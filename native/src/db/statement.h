// A move-only prepared statement: numbered binds, Step() for rows, Run() for
// writes, typed column reads with the row readers' conversion rules.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvane::db {

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds ?1..?N in order. The statement must have exactly N parameters;
  // otherwise "Wrong number of parameters passed to query. Got {}, needed {}".
  template <typename... Values>
  std::expected<void, std::string> bind(const Values&... values) {
    int needed = parameter_count();
    if (static_cast<int>(sizeof...(values)) != needed) {
      return std::unexpected(wrong_count(static_cast<int>(sizeof...(values)), needed));
    }
    int index = 0;
    std::expected<void, std::string> result;
    ((result = result ? bind_one(++index, values) : result), ...);
    return result;
  }

  // Binds a list known only at run time, values[0] as ?1 and so on, with the
  // same count rule and text as bind().
  std::expected<void, std::string> bind_list(std::span<const std::string> values);

  // Makes the statement ready to be bound and run again, its bindings
  // cleared, so one preparation serves many rows.
  void reset();

  // Steps once: true for a row, false when done, or the failure's text.
  std::expected<bool, std::string> step();

  // Steps a statement that must not yield rows.
  std::expected<void, std::string> run();

  // Column reads with the readers' rules; a wrong type gives
  // "Invalid column type {} at index: {}, name: {}".
  std::expected<std::string, std::string> text(int col) const;
  std::expected<std::optional<std::string>, std::string> optional_text(int col) const;
  // The same reads without a copy: the text stays valid until the next step.
  std::expected<std::string_view, std::string> text_view(int col) const;
  std::expected<std::optional<std::string_view>, std::string> optional_text_view(int col) const;
  std::expected<std::optional<int64_t>, std::string> optional_integer(int col) const;
  std::expected<int64_t, std::string> integer(int col) const;

  int parameter_count() const;

 private:
  std::expected<void, std::string> bind_one(int index, std::string_view value);
  std::expected<void, std::string> bind_one(int index, const std::string& value) {
    return bind_one(index, std::string_view(value));
  }
  std::expected<void, std::string> bind_one(int index, const char* value) {
    return bind_one(index, std::string_view(value));
  }
  std::expected<void, std::string> bind_one(int index, const std::optional<std::string>& value);
  std::expected<void, std::string> bind_one(int index, int64_t value);
  static std::string wrong_count(int got, int needed);
  std::string type_error(int col) const;
  std::expected<std::string_view, std::string> checked_text(int col) const;
  std::string error_text() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace kelvane::db
