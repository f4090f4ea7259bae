#include "commands/stored_files.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "commands/vault_layout.h"
#include "db/row_readers.h"
#include "db/statement.h"
#include "platform/paths.h"

namespace kelvane {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRowsNamingFile = "SELECT COUNT(*) FROM models WHERE file_path = ?1";
constexpr const char* kOtherRowsNamingPath =
    "SELECT COUNT(*) FROM models WHERE id <> ?2 AND (file_path = ?1 OR thumbnail_path = ?1)";
constexpr const char* kRowsInsideFolder =
    "SELECT id, file_path, thumbnail_path FROM models "
    "WHERE substr(file_path, 1, length(?1)) = ?1 OR substr(thumbnail_path, 1, length(?1)) = ?1";
constexpr const char* kUpdatePaths =
    "UPDATE models SET file_path = ?1, thumbnail_path = ?2 WHERE id = ?3";

// The count that a one-row COUNT query answers, or none when it fails.
template <typename... Values>
std::optional<int64_t> count(db::Database& db, const char* sql, const Values&... values) {
  auto n = db::query_one(
      db, sql, [](const db::Statement& row) { return row.integer(0); }, values...);
  if (!n) return std::nullopt;
  return *n;
}

std::string file_name(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_gone(const std::string& path) {
  std::error_code ec;
  auto status = fs::symlink_status(path, ec);
  return status.type() == fs::file_type::not_found;
}

std::string fs_error_text(const std::error_code& ec) {
  return ec.category() == std::system_category() || ec.category() == std::generic_category()
             ? os_error_text(ec.value())
             : ec.message();
}

// How a file reached its new place, so that it can be put back.
enum class Transfer { kNone, kMoved, kCopied };

// Moves `from` to `to`, or copies it when `keep_source` (another row still
// names it) or when the two lie on different file systems.
Result<Transfer> transfer(const std::string& from, const std::string& to, bool keep_source) {
  std::error_code ec;
  if (!keep_source) {
    fs::rename(from, to, ec);
    if (!ec) return Transfer::kMoved;
    if (ec.value() != EXDEV) return std::unexpected(fs_error_text(ec));
    ec.clear();
  }
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) return std::unexpected(fs_error_text(ec));
  return Transfer::kCopied;
}

void undo(Transfer how, const std::string& from, const std::string& to) {
  std::error_code ec;
  if (how == Transfer::kMoved) fs::rename(to, from, ec);
  if (how == Transfer::kCopied) fs::remove(to, ec);
}

// One file of a model to take out of the folder.
struct PendingMove {
  std::string from;
  std::string to;
  Transfer how = Transfer::kNone;
};

// Relocates the stored file and thumbnail of one row; on failure puts back
// whatever it had already moved.
Result<void> relocate(db::Database& db, const db::ModelFiles& row, const std::string& prefix,
                      const std::string& vault_path) {
  auto inside = [&](const std::string& path) {
    return path.compare(0, prefix.size(), prefix) == 0 && !is_gone(path);
  };
  bool move_file = inside(row.file_path);
  bool move_thumb =
      row.thumbnail_path && inside(*row.thumbnail_path) && *row.thumbnail_path != row.file_path;
  if (!move_file && !move_thumb) return {};

  auto folder = create_model_folder(vault_path, row.id);
  if (!folder) return std::unexpected(folder.error());
  const std::string& files_dir = folder->files;
  const std::string& images_dir = folder->images;

  std::vector<PendingMove> moves;
  std::string new_file = row.file_path;
  std::optional<std::string> new_thumb = row.thumbnail_path;
  if (move_file) moves.push_back({row.file_path, join_path(files_dir, file_name(row.file_path))});
  if (move_thumb) {
    moves.push_back({*row.thumbnail_path, join_path(images_dir, file_name(*row.thumbnail_path))});
  }
  auto put_back = [&] {
    for (auto& m : moves) undo(m.how, m.from, m.to);
  };
  for (auto& m : moves) {
    // Copy when another row names the file too, or when that can't be told.
    auto others = count(db, kOtherRowsNamingPath, m.from, row.id);
    auto how = transfer(m.from, m.to, !others || *others > 0);
    if (!how) {
      put_back();
      return std::unexpected(how.error());
    }
    m.how = *how;
  }
  if (move_file) new_file = utf8_lossy(moves.front().to);
  if (move_thumb) new_thumb = utf8_lossy(moves.back().to);
  if (auto r = db::execute(db, kUpdatePaths, new_file, new_thumb, row.id); !r) {
    put_back();
    return r;
  }
  return {};
}

}  // namespace

void remove_file_quietly(const std::string& path) {
  std::error_code ec;
  fs::remove(path, ec);
}

void remove_stored_files(db::Database& db, const std::string& file_path,
                         const std::optional<std::string>& thumbnail_path) {
  // Two rows may share one stored file (an archive imported twice).
  if (auto n = count(db, kRowsNamingFile, file_path); n && *n == 0) {
    remove_file_quietly(file_path);
  }
  if (thumbnail_path) remove_file_quietly(*thumbnail_path);
}

Result<void> move_files_out_of(db::Database& db, const std::string& folder,
                               const std::string& vault_path) {
  if (folder.empty()) return {};
  std::string prefix = folder;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix.back() != '/') prefix += '/';

  // Every row is read before any is changed. Unlike a list, a row that can't
  // be read stops the command: its files would otherwise be lost.
  auto stmt = db.prepare(kRowsInsideFolder);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto b = stmt->bind(prefix); !b) return b;
  std::vector<db::ModelFiles> rows;
  while (true) {
    auto more = stmt->step();
    if (!more) return std::unexpected(more.error());
    if (!*more) break;
    auto row = db::row_to_model_files(*stmt);
    if (!row) return std::unexpected(row.error());
    rows.push_back(std::move(*row));
  }
  for (const auto& row : rows) {
    if (auto r = relocate(db, row, prefix, vault_path); !r) return r;
  }
  return {};
}

}  // namespace kelvane
