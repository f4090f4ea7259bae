// The commands' shared state: the database path and the vault folder, set
// once at start-up. Each text sits behind its own mutex, held only to copy:
// the mutexes make the state safe to share with any thread, and two of them
// (one per text) mean no command ever needs both, so no lock order exists.
#pragma once

#include <expected>
#include <mutex>
#include <string>

namespace kelvane {

class AppState {
 public:
  AppState(std::string db_path, std::string vault_path)
      : db_path_(std::move(db_path)), vault_path_(std::move(vault_path)) {}

  std::string db_path() const {
    std::lock_guard lock(db_mutex_);
    return db_path_;
  }
  std::string vault_path() const {
    std::lock_guard lock(vault_mutex_);
    return vault_path_;
  }

 private:
  mutable std::mutex db_mutex_;
  std::string db_path_;
  mutable std::mutex vault_mutex_;
  std::string vault_path_;
};

// A command's value or its error text.
template <typename T>
using Result = std::expected<T, std::string>;

}  // namespace kelvane
