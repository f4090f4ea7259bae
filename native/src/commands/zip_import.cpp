// extract_zip_to_project: every entry of a ZIP archive is written below the
// project folder's `files` sub-folder under its reduced path; every file
// with a recognised extension is recorded as a model of the project.
//
// Output folders are walked component by component from an open descriptor
// of `files`, never following a symbolic link, so nothing can be written
// outside `files` whatever the entry names are or whatever links already lie
// inside it; the descriptors of the folder in use stay open from entry to
// entry. Each file is written aside (platform/staged_file), checked against
// its CRC-32 and declared size, and only then given its name, never
// replacing a file with other bytes. The writing runs a few entries ahead
// on worker threads (commands/zip_entry_writer); everything else, folders,
// names and rows, happens here, one entry after the other in archive
// order. Entries that the archive marks as symbolic links are written as
// regular files holding the stored link text.
//
// Before anything is written the archive is refused when its entries
// overlap, when a stored path would pass the system's limits, or when its
// declared sizes don't fit the free space.
#include "commands/zip_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/open_db.h"
#include "commands/pending_files.h"
#include "commands/stored_files.h"
#include "commands/vault_layout.h"
#include "commands/zip_entry_writer.h"
#include "db/log_flusher.h"
#include "db/model_sql.h"
#include "db/row_readers.h"
#include "db/statement.h"
#include "imaging/thumbnail.h"
#include "models/category.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/ids.h"
#include "platform/paths.h"
#include "platform/staged_file.h"
#include "zip/archive.h"

namespace kelvane {

namespace {

constexpr std::string_view kFewerCheckpoints = "PRAGMA wal_autocheckpoint = 10000";
constexpr std::string_view kPageSize = "PRAGMA page_size";
// Entries whose files are recorded as pending at once, in one commit.
constexpr size_t kPendingBatch = 64;

std::unexpected<std::string> os_failure(int err) { return std::unexpected(os_error_text(err)); }

// The plain components of an entry name: split at "/", without empty
// components, "." and ".." (dropped, never applied).
std::vector<std::string> reduced_components(std::string_view name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    const std::string_view part = name.substr(start, slash - start);
    if (!part.empty() && part != "." && part != "..") parts.emplace_back(part);
    start = slash + 1;
  }
  return parts;
}

std::string join_components(const std::vector<std::string>& parts, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out.push_back('/');
    out += parts[i];
  }
  return out;
}

Result<void> check_component(const std::string& part) {
  if (part.find('\0') != std::string::npos) {
    return std::unexpected(std::string("file name contained an unexpected NUL byte"));
  }
  return {};
}

// Opens the folder `name` inside `parent`, creating it where missing,
// without following a symbolic link. An existing non-folder in the way fails
// as creating the folder would.
Result<Fd> open_or_make_folder(int parent, const std::string& name) {
  if (auto ok = check_component(name); !ok) return std::unexpected(ok.error());
  const char* part = name.c_str();
  Fd next(::openat(parent, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (next.ok()) return next;
  int err = errno;
  if (err == ENOENT) {
    if (::mkdirat(parent, part, 0777) != 0 && errno != EEXIST) return os_failure(errno);
    next = Fd(::openat(parent, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.ok()) return next;
    err = errno;
  }
  // Something that is not a folder (or a link) already has that name.
  if (err == ENOTDIR || err == ELOOP) return os_failure(EEXIST);
  return os_failure(err);
}

// The open folders below `files` along the path of the latest entry, so
// that entries of one folder don't walk from the root again.
class FolderWalker {
 public:
  explicit FolderWalker(int root) : root_(root) {}

  // The open folder parts[0..count) below the root, made where missing.
  Result<int> open(const std::vector<std::string>& parts, size_t count) {
    size_t keep = 0;
    while (keep < count && keep < names_.size() && names_[keep] == parts[keep]) ++keep;
    names_.resize(keep);
    fds_.resize(keep);
    for (size_t i = keep; i < count; ++i) {
      auto next = open_or_make_folder(i == 0 ? root_ : fds_.back().get(), parts[i]);
      if (!next) return std::unexpected(next.error());
      names_.push_back(parts[i]);
      fds_.push_back(std::move(*next));
    }
    return count == 0 ? root_ : fds_[count - 1].get();
  }

 private:
  int root_;
  std::vector<std::string> names_;
  std::vector<Fd> fds_;  // fds_[i] is the folder names_[0..i]
};

// The model INSERT and the link INSERT, prepared at the first recognised
// file and reused for every later one. The two rows of one entry are
// committed together before the next entry starts, or neither is.
struct RowWriter {
  explicit RowWriter(db::Database& db)
      : begin(db, "BEGIN IMMEDIATE"),
        commit(db, "COMMIT"),
        rollback(db, "ROLLBACK"),
        insert(db, db::kInsertModel),
        link(db, db::kLinkModel) {}
  db::RepeatedWrite begin;
  db::RepeatedWrite commit;
  db::RepeatedWrite rollback;
  db::RepeatedWrite insert;
  db::RepeatedWrite link;
};

struct Extraction {
  std::string project_id;
  std::string files_dir;
  std::string images_dir;
  std::string timestamp;
  FolderWalker* folders = nullptr;
  RowWriter* rows = nullptr;
  EntryWriter* writer = nullptr;
  db::Database* db = nullptr;
  // The model id drawn for each recognised file entry when its paths were
  // recorded as pending.
  std::vector<std::string>* ids = nullptr;
};

// Records the extracted file at `path` (named `original` in the archive,
// `size` bytes) as a model linked to the project. A model whose row can't be written
// takes its new file (`remove_on_failure`, in `dir`) and thumbnail with it.
Result<Model> record_model(const Extraction& x, std::string id, const std::string& path,
                           uint64_t size, const std::string& original, const std::string& extension,
                           int dir, const std::string* remove_on_failure) {
  Model m;
  m.id = std::move(id);
  m.metadata = size_metadata(size);
  m.thumbnail_path = generate_thumbnail_to(path, extension, x.images_dir, m.id);
  m.category = std::string(extension_to_category(extension));
  m.extension = extension;
  m.original_filename = original;
  m.name = stem_of(original);
  m.file_path = utf8_lossy(path);
  m.maker_category = kDefaultMakerCategory;
  m.created_at = x.timestamp;
  m.updated_at = x.timestamp;
  m.project_id = x.project_id;

  auto undo = [&](const std::string& error) -> Result<Model> {
    (void)x.rows->rollback.run();
    if (remove_on_failure) ::unlinkat(dir, remove_on_failure->c_str(), 0);
    if (m.thumbnail_path) remove_file_quietly(*m.thumbnail_path);
    return std::unexpected(error);
  };
  if (auto r = x.rows->begin.run(); !r) return undo(r.error());
  if (auto r = x.rows->insert.run(m.id, m.name, std::optional<std::string>(), m.category,
                                  m.extension, m.original_filename, m.file_path, m.thumbnail_path,
                                  m.metadata, m.maker_category, m.created_at, m.updated_at);
      !r) {
    return undo(r.error());
  }
  // A failed link takes its model row with it: the project may have been
  // deleted by another process meanwhile.
  if (auto r = x.rows->link.run(new_id(), x.project_id, m.id); !r) {
    return undo(link_failure_text(*x.db, x.project_id, r.error()));
  }
  if (auto r = x.rows->commit.run(); !r) return undo(r.error());
  return m;
}

// Handles entry `index` fully, once its contents are written; appends its
// model when one is recorded.
Result<void> extract_entry(const Extraction& x, const zip::Archive& archive, size_t index,
                           const std::vector<std::string>& parts, std::vector<Model>& models) {
  WrittenEntry written = x.writer->take(index);
  if (written.open_error) return std::unexpected(*written.open_error);
  const zip::EntryInfo& entry = archive.entry(index);

  // A name clash (a file where a folder must go, or the other way round)
  // names the entry it stopped.
  auto clash = [&](const std::string& error) {
    return std::unexpected("Can't extract " + entry.name + ": " + error);
  };
  if (entry.is_folder()) {
    auto folder = x.folders->open(parts, parts.size());
    if (!folder) return clash(folder.error());
    return {};
  }
  if (parts.empty()) return {};

  auto parent = x.folders->open(parts, parts.size() - 1);
  if (!parent) return clash(parent.error());
  const std::string& name = parts.back();
  if (auto ok = check_component(name); !ok) return ok;
  if (written.write_error) return std::unexpected(*written.write_error);
  std::optional<WrittenEntry> again;
  if (!written.file->retarget(*parent)) {
    // A folder on another file system (mounted inside `files`): the file is
    // written again beside it.
    again.emplace(x.writer->rewrite(index, *parent));
    if (again->open_error) return std::unexpected(*again->open_error);
    if (again->write_error) return std::unexpected(*again->write_error);
  }
  WrittenEntry& ready = again ? *again : written;
  auto placed = ready.file->place(name);
  if (!placed) return clash(placed.error());

  const std::string folder = parts.size() > 1
                                 ? join_path(x.files_dir, join_components(parts, parts.size() - 1))
                                 : x.files_dir;
  const std::string path = join_path(folder, placed->name);
  const std::string* fresh = placed->shared ? nullptr : &placed->name;
  if (auto too_long = path_limit_error(path, entry.name)) {
    if (fresh) ::unlinkat(*parent, fresh->c_str(), 0);
    return std::unexpected(*too_long);
  }
  const std::string extension = extension_of(name);
  if (extension_to_category(extension) == kOther) return {};
  std::string id = (*x.ids)[index].empty() ? new_id() : std::move((*x.ids)[index]);
  auto model = record_model(x, std::move(id), path, ready.size, name, extension, *parent, fresh);
  if (!model) return std::unexpected(model.error());
  models.push_back(std::move(*model));
  return {};
}

// The checks made before anything is written: overlapping entries, paths
// the system can't use, and the declared sizes against the free space.
// Fills `parts` with every entry's reduced path.
// `log_page` is the database's page size: the write-ahead log grows by
// about one page for every row or link written, on the same disk.
Result<void> check_archive(const zip::Archive& archive, const std::string& files_dir, int files_fd,
                           uint64_t log_page, std::vector<std::vector<std::string>>& parts) {
  if (auto ok = archive.check_no_overlap(); !ok) return ok;
  uint64_t needed = 0;
  parts.reserve(archive.size());
  for (size_t i = 0; i < archive.size(); ++i) {
    const zip::EntryInfo& entry = archive.entry(i);
    parts.push_back(reduced_components(entry.name));
    const std::string path =
        join_path(files_dir, join_components(parts.back(), parts.back().size()));
    if (auto too_long = path_limit_error(path, entry.name)) return std::unexpected(*too_long);
    if (entry.is_folder()) continue;
    needed += entry.uncompressed_size;
    // A recognised file writes its model row and its link.
    if (!parts.back().empty() &&
        extension_to_category(extension_of(parts.back().back())) != kOther) {
      needed += 2 * log_page;
    }
  }
  return check_free_space(files_fd, needed, "the archive");
}

// The files that entries [from, to) may name, with a model id drawn for
// each recognised file entry (kept in `ids` for its row).
std::vector<PendingPath> pending_paths(const zip::Archive& archive, const Extraction& x,
                                       const std::vector<std::vector<std::string>>& parts,
                                       size_t from, size_t to, std::vector<std::string>& ids) {
  std::vector<PendingPath> paths;
  for (size_t j = from; j < to; ++j) {
    if (archive.entry(j).is_folder() || parts[j].empty()) continue;
    const std::string_view category = extension_to_category(extension_of(parts[j].back()));
    if (category == kOther) continue;
    ids[j] = new_id();
    paths.push_back({join_path(x.files_dir, join_components(parts[j], parts[j].size())), true});
    if (category == kLaserRaster) paths.push_back({join_path(x.images_dir, ids[j] + ".png")});
  }
  return paths;
}

// The database's page size; the engine's default when it can't be read.
uint64_t page_size(db::Database& db) {
  auto size = db::query_one(db, kPageSize, [](const db::Statement& row) { return row.integer(0); });
  return size && *size > 0 ? static_cast<uint64_t>(*size) : 4096;
}

Result<std::vector<Model>> extract(AppState& state, const std::string& project_id,
                                   const std::string& zip_path) {
  const std::string vault = state.vault_path();
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  // Every entry commits its rows; at the engine's default a checkpoint (two
  // fsyncs) would follow every hundred or so entries. A longer log keeps it
  // to one per thousand entries or more; only the timing of this
  // connection's checkpoints changes.
  (void)db->execute(kFewerCheckpoints);
  auto project_dir = resolve_project_dir(*db, vault, project_id);
  if (!project_dir) return std::unexpected(project_dir.error());

  Extraction x;
  x.project_id = project_id;
  x.files_dir = join_path(*project_dir, kFilesFolder);
  x.images_dir = join_path(*project_dir, kImagesFolder);
  if (auto made = create_dir_all(x.files_dir); !made) return std::unexpected(made.error());

  // A FIFO, socket or device would hang or feed the reader for ever.
  auto zip_fd = open_regular_file(zip_path);
  if (!zip_fd) return std::unexpected(zip_fd.error());
  auto archive = zip::Archive::open(zip::File(zip_fd->release()));
  if (!archive) return std::unexpected(archive.error());

  auto files_fd = open_sub_folder(*project_dir, kFilesFolder);
  if (!files_fd) return std::unexpected(files_fd.error());
  auto images_fd = open_sub_folder(*project_dir, kImagesFolder, /*may_be_missing=*/true);
  if (!images_fd) return std::unexpected(images_fd.error());

  std::vector<std::vector<std::string>> parts;
  const uint64_t log_page = page_size(*db);
  if (auto ok = check_archive(*archive, x.files_dir, files_fd->get(), log_page, parts); !ok) {
    return std::unexpected(ok.error());
  }

  const Fd staging = open_staging_folder(vault);
  FolderWalker folders(files_fd->get());
  x.folders = &folders;
  RowWriter rows(*db);
  x.rows = &rows;
  x.db = &*db;
  // Contents are written ahead on worker threads while this thread places
  // files and commits rows, entry after entry; see commands/zip_entry_writer.
  std::vector<bool> to_write(archive->size());
  size_t files = 0;
  for (size_t i = 0; i < archive->size(); ++i) {
    to_write[i] = !archive->entry(i).is_folder() && !parts[i].empty();
    files += to_write[i];
  }
  EntryWriter writer(*archive, std::move(to_write), staging.get(), files_fd->get(),
                     EntryWriter::default_workers(files));
  x.writer = &writer;
  // The long log that fewer checkpoints leave is synced along the way, not
  // all at once when the connection closes.
  const db::LogFlusher flusher(*db);

  std::vector<Model> models;
  x.timestamp = now_rfc3339();
  PendingFiles pending(*db);
  std::vector<std::string> ids(archive->size());
  x.ids = &ids;
  size_t recorded_until = 0;
  for (size_t i = 0; i < archive->size(); ++i) {
    if (i >= recorded_until) {
      // The files of the next entries, recorded before any of them is named.
      recorded_until = std::min(archive->size(), i + kPendingBatch);
      if (auto r = pending.record(pending_paths(*archive, x, parts, i, recorded_until, ids)); !r) {
        return std::unexpected(r.error());
      }
    }
    if (auto ok = extract_entry(x, *archive, i, parts[i], models); !ok) {
      // An entry that could not be placed because another process deleted
      // the project meanwhile (and moved its folder's files away) fails as
      // the project's absence, whatever step noticed it.
      std::string error = link_failure_text(*db, project_id, ok.error());
      if (error.starts_with(kProjectGone)) remove_empty_project_folder(*project_dir);
      return std::unexpected(std::move(error));
    }
  }
  return models;
}

}  // namespace

Result<std::vector<Model>> extract_zip_to_project(AppState& state, std::string project_id,
                                                  PathArg zip_path) {
  return extract(state, project_id, zip_path);
}

}  // namespace kelvane
