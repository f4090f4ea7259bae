// A move-only SQLite connection with the settings every command uses.
// A connection belongs to the thread that opened it (no engine mutex).
#pragma once

#include <expected>
#include <string>
#include <string_view>

struct sqlite3;

namespace kelvane::db {

class Statement;

class Database {
 public:
  // Opens `path` read-write, creating it when missing, URI names accepted,
  // without the per-connection mutex; then extended result codes, a 5000 ms
  // busy timeout, foreign keys on and synchronous=NORMAL. On failure returns
  // the display text.
  static std::expected<Database, std::string> open(const std::string& path);

  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // Prepares one statement. A fault in the text gives
  // "<message> in <sql> at offset <n>".
  std::expected<Statement, std::string> prepare(std::string_view sql);

  // Prepares, binds nothing and runs one statement that yields no rows.
  std::expected<void, std::string> execute(std::string_view sql);

  // The display text of the connection's latest failure.
  std::string error_text() const;

  sqlite3* handle() const { return db_; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

}  // namespace kelvane::db
