/*
 * Keeps a per-process record, in the pending_files table, of the files an import is about to name,
 * and clears stale records at start-up. Each row is tagged with an owner text made of the process
 * id and its start time, so a later process that reuses the id is not taken for the writer.
 * PendingFiles::record replaces this process's rows in one transaction, and the destructor deletes
 * them. remove_stranded_files reads the rows of owners that are no longer running, unlinks their
 * regular files that no model row names, then deletes those owners' rows.
 */
#include "commands/pending_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>

#include "db/row_readers.h"
#include "db/statement.h"
#include "db/transaction.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace kelvane {

namespace {

constexpr std::string_view kForgetOwn = "DELETE FROM pending_files WHERE owner = ?1";
constexpr std::string_view kRecord =
    "INSERT INTO pending_files (path, numbered, owner) VALUES (?1, ?2, ?3)";
constexpr std::string_view kAllRecords = "SELECT path, numbered, owner FROM pending_files";
constexpr std::string_view kNamedPaths = "SELECT file_path, thumbnail_path FROM models";

// When the process `pid` started, in clock ticks since boot; empty when it
// doesn't run.
std::string start_time_of(const std::string& pid) {
  // The Linux per-process stat file; a pid with no such file reads as not running.
  std::ifstream stat("/proc/" + pid + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return {};
  // The fields after the command's name, which ends with the last ")".
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  // close + 2 skips the ")" and the space after it. The first field read is then field 3, and
  // field 22 is the start time.
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i == 22) return field;
  }
  return {};
}

// This process, told apart from a later one with the same id.
const std::string& own_owner() {
  // Computed once per process, on first use. Every record and forget of this process uses the same
  // text, for example "4312:98765" for pid 4312 started at tick 98765.
  static const std::string owner = [] {
    const std::string pid = std::to_string(::getpid());
    return pid + ":" + start_time_of(pid);
  }();
  return owner;
}

bool still_running(const std::string& owner) {
  const size_t colon = owner.find(':');
  if (colon == std::string::npos) return false;
  const std::string pid = owner.substr(0, colon);
  // For our own pid the text is compared with own_owner, not read again. A row left by an earlier
  // process with this pid but another start time therefore counts as not running.
  if (pid == std::to_string(::getpid())) return owner == own_owner();
  const std::string started = start_time_of(pid);
  // An empty start time (process gone or file unreadable) counts as not running, so that owner's
  // files become candidates for removal.
  return !started.empty() && started == owner.substr(colon + 1);
}

bool is_regular(const std::string& path) {
  struct stat st {};
  // lstat does not follow a link, so a link at a recorded path never counts as a regular file and
  // is never unlinked.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// `path` and, when `numbered`, its numbered siblings up to the first free one.
std::vector<std::string> candidates(const std::string& path, bool numbered) {
  std::vector<std::string> out{path};
  if (!numbered) return out;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Walks the numbered names from 2 upward and stops at the first that is not a regular file; at
  // most 9998 siblings are checked.
  for (unsigned n = 2; n < 10000; ++n) {
    std::string next = join_path(folder, numbered_name(name, n));
    if (!is_regular(next)) break;
    out.push_back(std::move(next));
  }
  return out;
}

}  // namespace

PendingFiles::PendingFiles(db::Database& db) : db_(db) {}

PendingFiles::~PendingFiles() {
  // Deletes every row with this process's owner. Errors are dropped, since a destructor can't
  // report them.
  if (recorded_) (void)db::execute(db_, kForgetOwn, own_owner());
}

Result<void> PendingFiles::record(const std::vector<PendingPath>& paths) {
  auto tx = db::Transaction::begin(db_);
  if (!tx) return std::unexpected(tx.error());
  // Rows are keyed by process, not by object, so this clears what any PendingFiles of this process
  // recorded before the new list goes in.
  if (auto r = db::execute(db_, kForgetOwn, own_owner()); !r) return r;
  {
    // The inner scope ends the repeated insert before the commit.
    db::RepeatedWrite insert(db_, kRecord);
    for (const auto& p : paths) {
      if (auto r = insert.run(p.path, int64_t{p.numbered}, own_owner()); !r) return r;
    }
  }
  if (auto r = tx->commit(); !r) return r;
  // Set only after the commit, so the destructor runs its delete only when rows of this process
  // may exist.
  recorded_ = true;
  return {};
}

void remove_stranded_files(db::Database& db) {
  struct Record {
    std::string path;
    bool numbered;
  };
  std::vector<Record> records;
  std::set<std::string> owners;
  {
    auto stmt = db.prepare(kAllRecords);
    if (!stmt) return;
    while (true) {
      auto more = stmt->step();
      // A step error ends the scan; the records read so far are still handled.
      if (!more || !*more) break;
      auto path = stmt->text(0);
      auto numbered = stmt->integer(1);
      auto owner = stmt->text(2);
      // Rows with an unreadable field, and rows of a live owner, are left untouched.
      if (!path || !numbered || !owner || still_running(*owner)) continue;
      records.push_back({std::move(*path), *numbered != 0});
      owners.insert(std::move(*owner));
    }
  }
  // Nothing stale, so the models table is not read.
  if (owners.empty()) return;
  // Every path a row names, read once.
  std::set<std::string> named;
  {
    auto stmt = db.prepare(kNamedPaths);
    if (!stmt) return;
    while (true) {
      auto more = stmt->step();
      if (!more) return;  // unsure what the rows name: remove nothing
      if (!*more) break;
      if (auto file = stmt->text(0)) named.insert(std::move(*file));
      // A NULL or unreadable thumbnail adds nothing.
      if (auto thumb = stmt->optional_text(1); thumb && *thumb) named.insert(std::move(**thumb));
    }
  }
  for (const auto& r : records) {
    for (const auto& path : candidates(r.path, r.numbered)) {
      // Paths are compared in the form file_path is written in, through utf8_lossy.
      if (is_regular(path) && !named.count(utf8_lossy(path))) ::unlink(path.c_str());
    }
  }
  // Rows are forgotten by owner even where a file could not be unlinked. A failed forget leaves
  // the rows for the next start.
  for (const auto& owner : owners) (void)db::execute(db, kForgetOwn, owner);
}

}  // namespace kelvane
