// Row readers (result row -> record) and the two reading policies that every
// command shares: lists skip bad rows, lookups fail on a missing row.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/database.h"
#include "db/model_sql.h"
#include "db/statement.h"
#include "models/json_writer.h"
#include "models/records.h"

namespace kelvane::db {

// The files a model row names, as delete_project needs them.
struct ModelFiles {
  std::string id;
  std::string file_path;
  std::optional<std::string> thumbnail_path;
};

std::expected<Model, std::string> row_to_model(const Statement& row);
// The same readers filling a record in place, reusing its strings' storage
// (for lists written out row by row).
std::expected<void, std::string> read_model_into(const Statement& row, Model& m);
std::expected<void, std::string> read_model_with_project_into(const Statement& row, Model& m);
// The twelve model columns, then a project id or NULL. Commands stream their
// lists into a reused record instead; this fresh-record form is the
// reference the streamed list is checked against.
std::expected<Model, std::string> row_to_model_with_project(const Statement& row);
// id, name, created_at, model count, folder_path, notes.
std::expected<Project, std::string> row_to_project(const Statement& row);
std::expected<Tag, std::string> row_to_tag(const Statement& row);
std::expected<ModelFiles, std::string> row_to_model_files(const Statement& row);

// List policy: rows the reader can't convert are skipped; a failing step
// (damaged pages, an I/O error) fails the whole list with the engine's text
// rather than answering a shortened one.
template <typename Reader>
auto read_list(Statement& stmt, Reader reader) -> std::expected<
    std::vector<typename std::invoke_result_t<Reader, const Statement&>::value_type>, std::string> {
  using Record = typename std::invoke_result_t<Reader, const Statement&>::value_type;
  std::vector<Record> rows;
  while (true) {
    auto more = stmt.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    if (auto record = reader(stmt)) rows.push_back(std::move(*record));
  }
  return rows;
}

// Room reserved for a list's JSON. Only address space: the allocator maps a
// block this large on its own and the kernel backs each page once it is
// written, so a short list costs no memory, and a long one is written once
// instead of doubling and copying its way up.
inline constexpr size_t kListJsonReserve = size_t{64} << 20;

// The list policy, written straight to a JSON array: each row is read into
// one reused record and appended, so a long list needs neither a record per
// row nor a second pass.
template <typename ReadInto>
std::expected<ModelListJson, std::string> read_list_json(Statement& stmt, ReadInto read_into) {
  std::string out;
  out.reserve(kListJsonReserve);
  out += '[';
  Model record;
  bool first = true;
  while (true) {
    auto more = stmt.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    if (!read_into(stmt, record)) continue;
    if (!first) out += ',';
    first = false;
    append_json(out, record);
  }
  out += ']';
  return ModelListJson{std::move(out)};
}

// Lookup policy: no row is "Query returned no rows"; only the first row is read.
template <typename Reader>
auto read_one(Statement& stmt, Reader reader) -> std::invoke_result_t<Reader, const Statement&> {
  auto more = stmt.step();
  if (!more) return std::unexpected(more.error());
  if (!*more) return std::unexpected(std::string("Query returned no rows"));
  return reader(stmt);
}

// Prepares `sql`, binds `values` and reads a list with `reader`.
template <typename Reader, typename... Values>
auto query_list(Database& db, std::string_view sql, Reader reader, const Values&... values)
    -> decltype(read_list(std::declval<Statement&>(), reader)) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(values...); !b) return std::unexpected(b.error());
  return read_list(*stmt, reader);
}

// Prepares `sql`, binds `values` and writes the model list as JSON.
template <typename ReadInto, typename... Values>
auto query_list_json(Database& db, std::string_view sql, ReadInto read_into,
                     const Values&... values) -> std::expected<ModelListJson, std::string> {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(values...); !b) return std::unexpected(b.error());
  return read_list_json(*stmt, read_into);
}

// Prepares `sql`, binds `values` and reads one row with `reader`.
template <typename Reader, typename... Values>
auto query_one(Database& db, std::string_view sql, Reader reader, const Values&... values)
    -> std::invoke_result_t<Reader, const Statement&> {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(values...); !b) return std::unexpected(b.error());
  return read_one(*stmt, reader);
}

// Prepares, binds and runs one writing statement.
template <typename... Values>
std::expected<void, std::string> execute(Database& db, std::string_view sql,
                                         const Values&... values) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(values...); !b) return std::unexpected(b.error());
  return stmt->run();
}

// One writing statement run for many rows, prepared at its first run and
// reused after: the same answers and failures as execute() each time, without
// preparing the text again. Lives no longer than its connection.
class RepeatedWrite {
 public:
  RepeatedWrite(Database& db, std::string_view sql) : db_(db), sql_(sql) {}

  template <typename... Values>
  std::expected<void, std::string> run(const Values&... values) {
    if (!stmt_) {
      auto stmt = db_.prepare(sql_);
      if (!stmt) return std::unexpected(stmt.error());
      stmt_.emplace(std::move(*stmt));
    }
    stmt_->reset();
    if (auto b = stmt_->bind(values...); !b) return b;
    return stmt_->run();
  }

 private:
  Database& db_;
  std::string_view sql_;
  std::optional<Statement> stmt_;
};

}  // namespace kelvane::db
