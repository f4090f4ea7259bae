// The files an import is about to put into the vault, recorded in the
// database before they get their names, so that a process killed between
// naming a file and committing its row leaves nothing behind for good: the
// next start-up removes each recorded file that no model row names, and
// forgets the record. A completed or failed import forgets its own record.
//
// The record lives in the table `pending_files` (made by the schema set-up
// when missing); it names no file of a model that has its row.
//
// Threading: a PendingFiles belongs to the thread of its connection.
#pragma once

#include <string>
#include <vector>

#include "commands/app_state.h"
#include "db/database.h"

namespace kelvane {

// A path about to be written. `numbered`: the file may also get one of the
// free names "stem (2).ext", "stem (3).ext", ... beside it.
struct PendingPath {
  std::string path;
  bool numbered = false;
};

class PendingFiles {
 public:
  // Records nothing yet; lives no longer than `db`.
  explicit PendingFiles(db::Database& db);
  // Forgets what this object recorded (the files themselves stay).
  ~PendingFiles();
  PendingFiles(const PendingFiles&) = delete;
  PendingFiles& operator=(const PendingFiles&) = delete;

  // Records `paths` in place of what this object recorded before, in one
  // committed transaction, so that it holds before any of them is written.
  // On failure returns the database error's text.
  Result<void> record(const std::vector<PendingPath>& paths);

 private:
  db::Database& db_;
  bool recorded_ = false;
};

// At start-up: removes every recorded file (and numbered sibling) that no
// model row names as its file or its picture, for the records of processes
// that are no longer running, then forgets those records. Failures are
// ignored; what can't be removed now is tried again at the next start.
void remove_stranded_files(db::Database& db);

}  // namespace kelvane
