// The cache of card pictures: scaled copies of stored thumbnails and covers,
// kept outside the vault in the user's cache folder so that a picture is
// made once and not again at each scroll or visit.
//
// An entry is named by a hash of its key (the stored file's path, size and
// modification time, and the box it was made for), so a replaced thumbnail
// or cover is a new key and gets a new picture at once; entries of files
// that changed are never read again and age out. Entries appear whole or not
// at all (written nameless or aside, then renamed into place). The folder is
// bounded in size: after each store the entries used longest ago are removed
// until the total fits. Use order survives restarts through the entries'
// modification times, which a hit refreshes.
//
// Threading: every member may be called from any thread at once. The folder
// is created and read on first use, on the calling thread. Several
// processes may share the folder; an entry that another one removed is a
// miss, never a failure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvane {

// What a card picture is made from and for.
struct PictureKey {
  std::string source_path;
  uint64_t source_size = 0;
  int64_t source_mtime_ns = 0;
  int box = 0;
};

// The entry's file name for `key`: 32 hex digits and ".webp".
std::string picture_key_name(const PictureKey& key);

// The cache folder: "<XDG_CACHE_HOME>/kelvane/card-pictures" when
// `xdg_cache_home` is an absolute path, else "<home>/.cache/kelvane/
// card-pictures" when `home` is one; none without either.
std::optional<std::string> card_picture_cache_dir(const char* xdg_cache_home, const char* home);

// The same, from this process's environment.
std::optional<std::string> card_picture_cache_dir();

class PictureCache {
 public:
  // A cache in `dir` (created with missing parents on first use) holding at
  // most `max_bytes` of entries.
  PictureCache(std::string dir, uint64_t max_bytes);
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  // The entry for `key`, which then counts as used now; none when there is
  // none or it can't be read.
  std::shared_ptr<const std::string> find(const PictureKey& key);

  // Stores `bytes` as the entry for `key`, replacing an entry of that key,
  // then removes the entries used longest ago until the total fits. An entry
  // larger than the whole bound is not stored at all. On failure (the folder can't
  // be made or written) returns the file system's text; nothing is left
  // under an entry's name.
  std::optional<std::string> store(const PictureKey& key, std::string_view bytes);

  // The bytes of the entries this cache knows of.
  uint64_t total_bytes();

  const std::string& dir() const { return dir_; }

 private:
  struct Entry {
    uint64_t bytes = 0;
    uint64_t stamp = 0;  // larger is used more recently
  };

  bool ready();  // with mutex_ held: the folder made and read once
  void use(const std::string& name, uint64_t bytes);  // with mutex_ held
  void forget(const std::string& name);               // with mutex_ held

  const std::string dir_;
  const uint64_t max_bytes_;
  std::mutex mutex_;
  bool scanned_ = false;
  bool usable_ = false;
  uint64_t next_stamp_ = 1;
  uint64_t total_ = 0;
  std::unordered_map<std::string, Entry> entries_;
  std::map<uint64_t, std::string> by_age_;  // stamp -> name, oldest first
};

}  // namespace kelvane
