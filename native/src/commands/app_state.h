// The commands' shared state: the database path and the vault folder, set
// once at start-up and never changed; any thread may read it. Each text sits
// behind its own mutex, held only to copy it. Text that never changes needs
// no lock: the mutexes are kept because the program's threading contract
// promises them to every reader of the state.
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
