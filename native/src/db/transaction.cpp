/*
 * Runs a write transaction through Database::execute: begin() opens it, and commit() or the
 * destructor closes it, so a moved-from object does nothing.
 */
#include "db/transaction.h"

#include <utility>

namespace kelvane::db {

std::expected<Transaction, std::string> Transaction::begin(Database& db) {
  if (auto r = db.execute("BEGIN IMMEDIATE"); !r) return std::unexpected(r.error());
  return Transaction(db);
}

Transaction::Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Transaction::~Transaction() {
  if (db_) (void)db_->execute("ROLLBACK");
}

std::expected<void, std::string> Transaction::commit() {
  // Cleared before COMMIT so the destructor never sends a second ROLLBACK, whichever way the
  // commit ends.
  Database* db = std::exchange(db_, nullptr);
  if (auto r = db->execute("COMMIT"); !r) {
    (void)db->execute("ROLLBACK");
    return r;
  }
  return {};
}

}  // namespace kelvane::db
