#include "db/database.h"

#include <sqlite3.h>

#include "db/statement.h"

namespace kelvane::db {

namespace {

constexpr int kBusyTimeoutMs = 5000;

}  // namespace

std::expected<Database, std::string> Database::open(const std::string& path) {
  sqlite3* handle = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    if ((rc & 0xFF) == SQLITE_CANTOPEN) message += ": " + path;
    sqlite3_close(handle);
    return std::unexpected(message);
  }
  Database db(handle);
  sqlite3_extended_result_codes(handle, 1);
  if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) {
    return std::unexpected(db.error_text());
  }
  // Cascading deletes and refused links depend on this on every connection.
  if (auto r = db.execute("PRAGMA foreign_keys = ON"); !r) return std::unexpected(r.error());
  // In WAL mode this keeps the database consistent across a crash of the
  // program or the machine, without an fsync at every commit; only the last
  // commits before a power loss may be lost.
  if (auto r = db.execute("PRAGMA synchronous = NORMAL"); !r) return std::unexpected(r.error());
  return db;
}

Database::Database(Database&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

Database::~Database() { sqlite3_close_v2(db_); }

std::expected<Statement, std::string> Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db_);
    int offset = sqlite3_error_offset(db_);
    if (offset >= 0) {
      message += " in ";
      message += sql;
      message += " at offset " + std::to_string(offset);
    }
    sqlite3_finalize(stmt);
    return std::unexpected(message);
  }
  return Statement(db_, stmt);
}

std::expected<void, std::string> Database::execute(std::string_view sql) {
  auto stmt = prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  return stmt->run();
}

std::string Database::error_text() const { return sqlite3_errmsg(db_); }

}  // namespace kelvane::db
