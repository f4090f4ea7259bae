/*
 * Wraps one prepared SQLite statement and owns its handle: a move hands the handle over, and
 * destruction or move-assignment finalizes it. Values are bound as copied text, NULL or 64-bit
 * integers, with bind_list checking the count first. step maps a row to true and completion to
 * false, and any other result becomes the connection's message. Column readers check the stored
 * type before reading and validate text as UTF-8. They return error texts naming the column's
 * index and type. Views point into SQLite's own buffer and last only until the next step, reset or
 * finalize.
 */
#include "db/statement.h"

#include <sqlite3.h>

#include <utility>

#include "platform/paths.h"

namespace kelvane::db {

namespace {

// Every type code other than the four listed, in practice a blob, is named "Blob".
const char* type_name(int type) {
  switch (type) {
    case SQLITE_NULL: return "Null";
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    default: return "Blob";
  }
}

}  // namespace

// The moved-from object keeps its connection pointer, but its null statement makes its later
// finalize do nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = other.stmt_;
    other.stmt_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

std::string Statement::wrong_count(int got, int needed) {
  return "Wrong number of parameters passed to query. Got " + std::to_string(got) + ", needed " +
         std::to_string(needed);
}

std::string Statement::error_text() const { return sqlite3_errmsg(db_); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may go away once this
// returns.
std::expected<void, std::string> Statement::bind_one(int index, std::string_view value) {
  if (sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    return std::unexpected(error_text());
  }
  return {};
}

std::expected<void, std::string> Statement::bind_one(int index,
                                                     const std::optional<std::string>& value) {
  if (value) return bind_one(index, std::string_view(*value));
  if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) return std::unexpected(error_text());
  return {};
}

std::expected<void, std::string> Statement::bind_one(int index, int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) return std::unexpected(error_text());
  return {};
}

// The count is checked before anything is bound: two values for three parameters fail with "Got 2,
// needed 3". Parameter indices start at 1, hence the pre-increment.
std::expected<void, std::string> Statement::bind_list(std::span<const std::string> values) {
  int needed = parameter_count();
  if (std::cmp_not_equal(values.size(), needed)) {
    return std::unexpected(wrong_count(static_cast<int>(values.size()), needed));
  }
  int index = 0;
  for (const std::string& value : values) {
    if (auto bound = bind_one(++index, std::string_view(value)); !bound) return bound;
  }
  return {};
}

// Clearing the bindings after the reset means a parameter left unbound on the next run is NULL,
// not the previous row's value.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::expected<bool, std::string> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return std::unexpected(error_text());
}

// A writing statement must finish in one step; getting a row back means a query was passed here
// and is reported as such.
std::expected<void, std::string> Statement::run() {
  auto r = step();
  if (!r) return std::unexpected(r.error());
  if (*r)
    return std::unexpected(std::string("Execute returned results - did you mean to call query?"));
  return {};
}

std::string Statement::type_error(int col) const {
  return std::string("Invalid column type ") + type_name(sqlite3_column_type(stmt_, col)) +
         " at index: " + std::to_string(col) + ", name: " + sqlite3_column_name(stmt_, col);
}

// A NULL pointer, as for empty text, becomes an empty view, since the byte count is then 0; the
// reported index is the offset of the first bad byte.
std::expected<std::string_view, std::string> Statement::checked_text(int col) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  std::string_view value(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
  if (auto bad = first_invalid_utf8(value)) {
    return std::unexpected("Conversion error from type Text at index: " + std::to_string(col) +
                           ", invalid utf-8 sequence from index " + std::to_string(*bad));
  }
  return value;
}

// Only a stored TEXT value is accepted; integers, reals and blobs are refused rather than
// converted.
std::expected<std::string_view, std::string> Statement::text_view(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_TEXT) return std::unexpected(type_error(col));
  return checked_text(col);
}

std::expected<std::optional<std::string_view>, std::string> Statement::optional_text_view(
    int col) const {
  int type = sqlite3_column_type(stmt_, col);
  if (type == SQLITE_NULL) return std::optional<std::string_view>();
  if (type != SQLITE_TEXT) return std::unexpected(type_error(col));
  auto value = checked_text(col);
  if (!value) return std::unexpected(value.error());
  return std::optional<std::string_view>(*value);
}

std::expected<std::string, std::string> Statement::text(int col) const {
  auto view = text_view(col);
  if (!view) return std::unexpected(view.error());
  return std::string(*view);
}

std::expected<std::optional<std::string>, std::string> Statement::optional_text(int col) const {
  auto view = optional_text_view(col);
  if (!view) return std::unexpected(view.error());
  if (!*view) return std::optional<std::string>();
  return std::optional<std::string>(std::in_place, **view);
}

// NULL yields an empty optional; a real or a text holding digits is a type error, not a
// conversion.
std::expected<std::optional<int64_t>, std::string> Statement::optional_integer(int col) const {
  int type = sqlite3_column_type(stmt_, col);
  if (type == SQLITE_NULL) return std::optional<int64_t>();
  if (type != SQLITE_INTEGER) return std::unexpected(type_error(col));
  return std::optional<int64_t>(sqlite3_column_int64(stmt_, col));
}

std::expected<int64_t, std::string> Statement::integer(int col) const {
  if (sqlite3_column_type(stmt_, col) != SQLITE_INTEGER) return std::unexpected(type_error(col));
  return sqlite3_column_int64(stmt_, col);
}

}  // namespace kelvane::db
