// A write transaction on one connection: BEGIN IMMEDIATE when made, COMMIT
// by commit(), ROLLBACK when it goes out of scope uncommitted, so that a
// command that writes several statements leaves all of them or none.
//
// Threading: the connection's thread only, like the connection.
#pragma once

#include <expected>
#include <string>

#include "db/database.h"

namespace kelvane::db {

class Transaction {
 public:
  // Begins a write transaction on `db`, waiting for the write lock as long
  // as the busy timeout allows. On failure returns the database error's
  // text ("database is locked", ...).
  static std::expected<Transaction, std::string> begin(Database& db);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  // Rolls back unless committed; a failed rollback is ignored (the engine
  // then rolls back when the connection closes).
  ~Transaction();

  // Commits. On failure returns the database error's text and the
  // transaction is rolled back.
  std::expected<void, std::string> commit();

 private:
  explicit Transaction(Database& db) : db_(&db) {}
  Database* db_;
};

}  // namespace kelvane::db
