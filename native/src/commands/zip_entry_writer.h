// Writing an archive's file entries ahead of the import that places them: a
// few worker threads open the entries in index order and write each file
// entry's contents into a staged file of its own (platform/staged_file,
// nameless where the system allows), checked against its CRC-32 and
// declared size, while the import's own thread takes the results strictly in
// index order and does the rest of each entry (folders, placement, rows).
// Only the writing into staged files runs ahead, a few entries at most, so
// nothing of an entry shows under a name before the entries in front of it
// are done, and a killed process leaves nothing but staged files.
//
// Threading: the workers read the Archive at once, each with buffers and
// decoders of its own. take(), rewrite() and the destructor belong to the
// thread that made the writer; the destructor stops the workers and drops
// every staged file that wasn't taken.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/staged_file.h"
#include "zip/archive.h"

namespace kelvane {

// What was done for one entry ahead of its turn.
struct WrittenEntry {
  // Opening the entry failed with the reader's text; that failure comes
  // before any other step of the entry, and nothing else was done.
  std::optional<std::string> open_error;
  // Making or filling the staged file failed: the file system's text, the
  // reader's ("Invalid checksum", ...) or the size mismatch.
  std::optional<std::string> write_error;
  // The checked contents of a file entry that was written, `size` bytes.
  std::optional<StagedFile> file;
  uint64_t size = 0;
};

class EntryWriter {
 public:
  // Entries whose `to_write` flag is set are written into staged files made
  // for the open folder `target` (beside the open staging folder `staging`,
  // which may be closed: -1); the others are only opened. Starts `workers`
  // threads, which run at most four entries each ahead of the last one taken;
  // with none (or none that could be started) take() does the work itself.
  // `archive` and both folders outlive the writer.
  EntryWriter(const zip::Archive& archive, std::vector<bool> to_write, int staging, int target,
              unsigned workers);
  ~EntryWriter();
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  // The workers for an archive with `files` entries to write: one per
  // hardware thread, at most four and at most one per file.
  static unsigned default_workers(size_t files);

  // Entry `index`, once it is done. Entries are taken in increasing order,
  // each once.
  WrittenEntry take(size_t index);

  // Opens and writes entry `index` again, on this thread, into a staged file
  // for the open folder `target`: for a folder on another file system than
  // the one the entry was written on.
  WrittenEntry rewrite(size_t index, int target);

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void work();
  bool room_for_more() const;  // with mutex_ held
  void wake_worker();          // with mutex_ held
  WrittenEntry write(size_t index, int target, zip::BufferPool& pool, uint8_t* buffer);
  WrittenEntry write_guarded(size_t index, int target, zip::BufferPool& pool, uint8_t* buffer);
  uint8_t* own_buffer();

  const zip::Archive& archive_;
  const std::vector<bool> to_write_;
  const int staging_;
  const int target_;
  std::atomic<bool> stop_{false};

  std::mutex mutex_;
  std::condition_variable done_;  // a slot was filled (the taking thread waits)
  std::condition_variable room_;  // an entry was taken (the workers wait)
  // Entry i, once written and until taken, in slots_[i % size].
  std::vector<std::optional<WrittenEntry>> slots_;
  size_t next_ = 0;        // the next entry a worker starts
  size_t taken_ = 0;       // entries taken so far
  size_t wanted_ = kNone;  // the entry the taking thread waits for
  unsigned idle_ = 0;      // workers waiting for room
  bool waking_ = false;    // a worker has been woken and not yet run
  std::vector<std::thread> threads_;

  // For work on the taking thread itself.
  zip::BufferPool own_pool_;
  std::unique_ptr<uint8_t[]> own_buffer_;
};

}  // namespace kelvane
