/*
 * Keeps card pictures as files named by a hash of their key, with an in-memory byte total and use
 * order. ready scans the folder once and seeds the use order from file modification times. find
 * reads an entry and refreshes its time. store writes the bytes through a staged file that is
 * renamed onto the name, then evicts the entries used longest ago until the total fits the bound.
 * mutex_ guards only the bookkeeping: file reads and writes happen outside it, and evicted files
 * are unlinked after it is released.
 */
#include "imaging/picture_cache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/staged_file.h"
#include "platform/unique_fd.h"

namespace kelvane {
namespace {

// Raised when the way pictures are made changes, so old entries age out.
constexpr std::string_view kFormatVersion = "card-picture-1";
constexpr std::string_view kSuffix = ".webp";
// find treats a file larger than this as a miss, without reading it.
constexpr uint64_t kMaxEntryBytes = uint64_t{16} << 20;

// 64-bit FNV-1a over the bytes. The seed is a parameter, so two differently seeded passes give two
// separate words.
uint64_t fnv1a(std::string_view text, uint64_t hash) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

uint64_t mix(uint64_t x) {  // a 64-bit finaliser (splitmix64)
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ull;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebull;
  x ^= x >> 31;
  return x;
}

// Accepts only the shape picture_key_name produces: 32 lowercase hex digits plus ".webp". Other
// files in the folder are neither counted nor evicted.
bool is_entry_name(std::string_view name) {
  if (name.size() != 32 + kSuffix.size() || !name.ends_with(kSuffix)) return false;
  return std::all_of(name.begin(), name.begin() + 32,
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A null pointer or a relative path counts as not absolute.
bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

// The parts are joined after the version tag, with a NUL before each. For example, path "a" with
// size 12 and path "a1" with size 2 give different texts. Two hashes with different seeds, the
// second mixed with the first, give 128 bits, written high nibble first as 32 hex digits.
std::string picture_key_name(const PictureKey& key) {
  std::string text(kFormatVersion);
  for (const std::string& part : {key.source_path, std::to_string(key.source_size),
                                  std::to_string(key.source_mtime_ns), std::to_string(key.box)}) {
    text.push_back('\0');
    text += part;
  }
  const uint64_t a = mix(fnv1a(text, 0xcbf29ce484222325ull));
  const uint64_t b = mix(fnv1a(text, 0x84222325cbf29ce4ull) ^ a);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name;
  for (uint64_t part : {a, b}) {
    for (int shift = 60; shift >= 0; shift -= 4) name.push_back(kHex[(part >> shift) & 0xf]);
  }
  name += kSuffix;
  return name;
}

std::optional<std::string> card_picture_cache_dir(const char* xdg_cache_home, const char* home) {
  // An unset or relative XDG_CACHE_HOME falls through to the home folder.
  if (absolute(xdg_cache_home))
    return join_path(join_path(xdg_cache_home, "kelvane"), "card-pictures");
  if (absolute(home))
    return join_path(join_path(join_path(home, ".cache"), "kelvane"), "card-pictures");
  return std::nullopt;
}

std::optional<std::string> card_picture_cache_dir() {
  std::optional<std::string> home = home_folder();
  return card_picture_cache_dir(std::getenv("XDG_CACHE_HOME"), home ? home->c_str() : nullptr);
}

PictureCache::PictureCache(std::string dir, uint64_t max_bytes)
    : dir_(std::move(dir)), max_bytes_(max_bytes) {}

bool PictureCache::ready() {
  if (scanned_) return usable_;
  // Set before any check, so a folder that fails once is never scanned again; usable_ then stays
  // false for the cache's lifetime.
  scanned_ = true;
  if (!create_dir_all(dir_)) return false;
  DIR* folder = ::opendir(dir_.c_str());
  if (!folder) return false;
  struct Found {
    std::string name;
    uint64_t bytes;
    int64_t mtime_ns;
  };
  std::vector<Found> found;
  while (dirent* d = ::readdir(folder)) {
    if (!is_entry_name(d->d_name)) continue;
    struct stat st {};
    // Skips symlinks and anything that isn't a regular file, without following links.
    if (::fstatat(::dirfd(folder), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode)) {
      continue;
    }
    found.push_back({d->d_name, static_cast<uint64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
  }
  ::closedir(folder);
  // Oldest modification first, so use() hands the oldest files the smallest stamps, and eviction
  // order survives restarts.
  std::sort(found.begin(), found.end(),
            [](const Found& x, const Found& y) { return x.mtime_ns < y.mtime_ns; });
  for (const Found& f : found) use(f.name, f.bytes);
  usable_ = true;
  return true;
}

void PictureCache::use(const std::string& name, uint64_t bytes) {
  // A name already known has its old stamp and size removed first, so total_ never counts it
  // twice; its new stamp makes it the newest.
  auto [it, added] = entries_.try_emplace(name);
  if (!added) {
    by_age_.erase(it->second.stamp);
    total_ -= it->second.bytes;
  }
  it->second = {bytes, next_stamp_++};
  by_age_.emplace(it->second.stamp, name);
  total_ += bytes;
}

void PictureCache::forget(const std::string& name) {
  auto it = entries_.find(name);
  // Forgetting an unknown name does nothing.
  if (it == entries_.end()) return;
  by_age_.erase(it->second.stamp);
  total_ -= it->second.bytes;
  entries_.erase(it);
}

std::shared_ptr<const std::string> PictureCache::find(const PictureKey& key) {
  const std::string name = picture_key_name(key);
  {
    // The lock covers only the one-time scan, so a slow read below does not block other callers.
    std::lock_guard lock(mutex_);
    if (!ready()) return nullptr;
  }
  const std::string path = join_path(dir_, name);
  // O_NOFOLLOW makes a symlink at the entry's name fail the open, which counts as a miss.
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  struct stat st {};
  bool ok = fd.ok() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<uint64_t>(st.st_size) <= kMaxEntryBytes;
  auto bytes = std::make_shared<std::string>();
  if (ok) {
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (ok && got < bytes->size()) {
      ssize_t n =
          ::pread(fd.get(), bytes->data() + got, bytes->size() - got, static_cast<off_t>(got));
      // A read interrupted by a signal is retried. A zero-byte read before the expected size, such
      // as a file truncated by another process, is a miss.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        ok = false;
      else
        got += static_cast<size_t>(n);
    }
  }
  if (ok) (void)::futimens(fd.get(), nullptr);  // used now, also for the next run
  std::lock_guard lock(mutex_);
  if (!ok) {
    // A failed read only drops the bookkeeping; the file itself is left in place.
    forget(name);
    return nullptr;
  }
  use(name, bytes->size());
  return bytes;
}

std::optional<std::string> PictureCache::store(const PictureKey& key, std::string_view bytes) {
  const std::string name = picture_key_name(key);
  {
    std::lock_guard lock(mutex_);
    if (!ready()) return "The picture cache folder can't be used: " + dir_;
  }
  if (bytes.size() > max_bytes_) return std::nullopt;  // would push out everything else
  auto folder = open_folder_fd(dir_);
  if (!folder) return folder.error();
  // The bytes are written aside and then renamed onto the name, so a reader sees either the old
  // entry or the new one, whole.
  auto staged = StagedFile::create(-1, folder->get());
  if (!staged) return staged.error();
  if (int err = write_all(staged->fd(), bytes.data(), bytes.size()); err != 0) {
    return os_error_text(err);
  }
  if (auto placed = staged->replace(name); !placed) return placed.error();

  std::vector<std::string> victims;
  {
    std::lock_guard lock(mutex_);
    use(name, bytes.size());
    // Stops at the newest entry at the latest: it was just stored with at most max_bytes_. For
    // example, with a bound of 100 and entries of 40 and 40, storing 50 gives 130; evicting the
    // oldest 40 leaves 90.
    while (total_ > max_bytes_ && !by_age_.empty()) {
      std::string oldest = by_age_.begin()->second;
      forget(oldest);
      victims.push_back(std::move(oldest));
    }
  }
  // Unlink results are ignored; a file another process already removed is simply gone.
  for (const std::string& victim : victims) ::unlinkat(folder->get(), victim.c_str(), 0);
  return std::nullopt;
}

uint64_t PictureCache::total_bytes() {
  std::lock_guard lock(mutex_);
  (void)ready();
  return total_;
}

}  // namespace kelvane
