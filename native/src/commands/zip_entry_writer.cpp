#include "commands/zip_entry_writer.h"

#include <algorithm>
#include <exception>
#include <span>
#include <system_error>
#include <utility>

#include "commands/app_state.h"
#include "platform/file_copy.h"
#include "platform/paths.h"

namespace kelvane {

namespace {

constexpr size_t kCopyBufferSize = 256 * 1024;
constexpr unsigned kMaxWorkers = 4;
constexpr size_t kAheadPerWorker = 4;

// Copies the entry's decompressed contents into `fd` through `buffer`;
// returns the bytes written. Gives up between two chunks once `stop` is set.
Result<uint64_t> copy_entry(zip::EntryStream& stream, int fd, std::span<uint8_t> buffer,
                            const std::atomic<bool>& stop) {
  uint64_t total = 0;
  while (true) {
    if (stop.load(std::memory_order_relaxed)) return std::unexpected(std::string("stopped"));
    auto n = stream.read(buffer);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return total;
    if (int err = write_all(fd, buffer.data(), *n); err != 0)
      return std::unexpected(os_error_text(err));
    total += *n;
  }
}

}  // namespace

EntryWriter::EntryWriter(const zip::Archive& archive, std::vector<bool> to_write, int staging,
                         int target, unsigned workers)
    : archive_(archive), to_write_(std::move(to_write)), staging_(staging), target_(target) {
  if (workers == 0) return;
  slots_.resize(workers * kAheadPerWorker);
  threads_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those running do the work
    }
  }
}

EntryWriter::~EntryWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : threads_) t.join();
}

unsigned EntryWriter::default_workers(size_t files) {
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<size_t>({kMaxWorkers, hardware, files}));
}

// Waking a sleeping thread is dear (a system call on each side), so the
// workers sleep only when the window is full and are woken once it is half
// empty: one of them by the taking thread, the next by the one woken while
// there is room for more. The taking thread is woken only for the entry it
// waits for.
bool EntryWriter::room_for_more() const {
  return next_ < archive_.size() && next_ < taken_ + slots_.size();
}

void EntryWriter::wake_worker() {
  if (idle_ > 0 && !waking_) {
    waking_ = true;
    room_.notify_one();
  }
}

void EntryWriter::work() {
  zip::BufferPool pool;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBufferSize]);
  while (true) {
    size_t index = 0;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      while (!stop_ && next_ < archive_.size() && !room_for_more()) {
        room_.wait(lock);
        waking_ = false;  // whoever woke took the call, room or not
      }
      --idle_;
      if (stop_ || next_ >= archive_.size()) return;
      index = next_++;
      if (room_for_more()) wake_worker();
    }
    WrittenEntry entry = write_guarded(index, target_, pool, buffer.get());
    bool wanted = false;
    {
      std::lock_guard lock(mutex_);
      slots_[index % slots_.size()].emplace(std::move(entry));
      wanted = wanted_ == index;
    }
    if (wanted) done_.notify_one();
  }
}

WrittenEntry EntryWriter::take(size_t index) {
  if (threads_.empty()) return write_guarded(index, target_, own_pool_, own_buffer());
  std::optional<WrittenEntry> entry;
  {
    std::unique_lock lock(mutex_);
    std::optional<WrittenEntry>& slot = slots_[index % slots_.size()];
    if (!slot) {
      if (next_ <= index) wake_worker();
      wanted_ = index;
      done_.wait(lock, [&] { return slot.has_value(); });
      wanted_ = kNone;
    }
    entry.emplace(std::move(*slot));
    slot.reset();
    taken_ = index + 1;
    if (taken_ + slots_.size() - next_ >= slots_.size() / 2 && room_for_more()) wake_worker();
  }
  return std::move(*entry);
}

WrittenEntry EntryWriter::rewrite(size_t index, int target) {
  return write_guarded(index, target, own_pool_, own_buffer());
}

uint8_t* EntryWriter::own_buffer() {
  if (!own_buffer_) own_buffer_.reset(new uint8_t[kCopyBufferSize]);
  return own_buffer_.get();
}

// A worker's failure that is no entry's own (no memory) still ends the
// import with a text, at that entry, rather than ending the process.
WrittenEntry EntryWriter::write_guarded(size_t index, int target, zip::BufferPool& pool,
                                        uint8_t* buffer) {
  try {
    return write(index, target, pool, buffer);
  } catch (const std::exception& e) {
    WrittenEntry failed;
    failed.open_error = std::string("internal error: ") + e.what();
    return failed;
  }
}

WrittenEntry EntryWriter::write(size_t index, int target, zip::BufferPool& pool, uint8_t* buffer) {
  WrittenEntry out;
  auto stream = archive_.open_entry(index, &pool);
  if (!stream) {
    out.open_error = stream.error();
    return out;
  }
  if (!to_write_[index]) return out;
  auto staged = StagedFile::create(staging_, target);
  if (!staged) {
    out.write_error = staged.error();
    return out;
  }
  auto copied =
      copy_entry(*stream, staged->fd(), std::span<uint8_t>(buffer, kCopyBufferSize), stop_);
  if (!copied) {
    out.write_error = copied.error();
    return out;
  }
  if (*copied != archive_.entry(index).uncompressed_size) {
    out.write_error = "invalid Zip archive: entry size does not match the central directory";
    return out;
  }
  out.size = *copied;
  out.file.emplace(std::move(*staged));
  return out;
}

}  // namespace kelvane
