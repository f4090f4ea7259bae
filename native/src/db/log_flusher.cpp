#include "db/log_flusher.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <system_error>

#include "db/statement.h"
#include "platform/unique_fd.h"

namespace kelvane::db {

namespace {

// Short enough that the final sync finds little, long enough that the
// syncs cost nothing worth counting.
constexpr std::chrono::milliseconds kInterval{10};

bool in_wal_mode(Database& db) {
  auto stmt = db.prepare("PRAGMA main.journal_mode");
  if (!stmt) return false;
  auto row = stmt->step();
  if (!row || !*row) return false;
  auto mode = stmt->text(0);
  return mode && *mode == "wal";
}

}  // namespace

LogFlusher::LogFlusher(Database& db) {
  sqlite3* handle = db.handle();
  if (!handle) return;
  const char* name = sqlite3_db_filename(handle, "main");
  if (!name || !*name || !in_wal_mode(db)) return;
  const char* log = sqlite3_filename_wal(name);
  if (!log || !*log) return;
  try {
    thread_ = std::thread([this, path = std::string(log)] { run(path); });
  } catch (const std::system_error&) {
    // No thread: the engine's own sync at the checkpoint does it all.
  }
}

LogFlusher::~LogFlusher() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void LogFlusher::run(std::string log_path) {
  Fd log;
  std::unique_lock lock(mutex_);
  while (!wake_.wait_for(lock, kInterval, [&] { return stop_; })) {
    lock.unlock();
    // The log appears with the connection's first write.
    if (!log.ok()) log = Fd(::open(log_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (log.ok()) ::fdatasync(log.get());
    lock.lock();
  }
}

}  // namespace kelvane::db
