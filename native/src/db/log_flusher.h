// Writes a connection's write-ahead log to disk in the background during a
// long run of small commits. With synchronous=NORMAL the engine syncs the
// log only when it checkpoints, at the latest when the last connection
// closes, and that sync then waits for every frame written since the one
// before: tens of megabytes after a thousand commits. Synced along the way,
// the log leaves that checkpoint only its tail. Syncing more often than the
// engine does changes nothing of what a crash leaves but its age.
//
// Threading: made and destroyed on the connection's thread. Its own thread
// only syncs a descriptor of the log file and never touches the connection.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "db/database.h"

namespace kelvane::db {

class LogFlusher {
 public:
  // Starts syncing the log of `db`'s main database every few milliseconds.
  // Does nothing for a database without a log file (not in WAL mode, in
  // memory) or when no thread can be started.
  explicit LogFlusher(Database& db);
  // Stops the thread; a sync under way is waited for.
  ~LogFlusher();
  LogFlusher(const LogFlusher&) = delete;
  LogFlusher& operator=(const LogFlusher&) = delete;

 private:
  void run(std::string log_path);

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kelvane::db
