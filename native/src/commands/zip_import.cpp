// extract_zip_to_project: every entry of a ZIP archive is written below the
// project folder's `files` sub-folder under its reduced path; every file
// with a recognised extension is recorded as a model of the project.
//
// Output files are created by walking the reduced path component by
// component from an open descriptor of `files`, never following a symbolic
// link, so nothing can be written outside `files` whatever the entry names
// are or whatever links already lie inside it. Entries that the archive
// marks as symbolic links are written as regular files holding the stored
// link text.
#include "commands/zip_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/open_db.h"
#include "commands/vault_layout.h"
#include "db/statement.h"
#include "imaging/thumbnail.h"
#include "models/category.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "platform/paths.h"
#include "zip/archive.h"

namespace kelvane {

namespace {

constexpr std::string_view kInsertModel =
    "INSERT INTO models (id, name, description, category, extension, original_filename, file_path, "
    "thumbnail_path, metadata, maker_category, created_at, updated_at)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
constexpr std::string_view kLinkModel =
    "INSERT OR IGNORE INTO project_models (id, project_id, model_id) VALUES (?1, ?2, ?3)";

constexpr size_t kCopyBufferSize = 256 * 1024;

std::unexpected<std::string> os_failure(int err) { return std::unexpected(os_error_text(err)); }

// A descriptor closed on destruction.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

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

// Opens (creating where missing) the folder `parts[0..count)` below `root`,
// one component at a time without following symbolic links. An existing
// non-folder in the way fails as creating the folder would.
Result<Fd> open_folder_chain(int root, const std::vector<std::string>& parts, size_t count) {
  Fd current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (current.get() < 0) return os_failure(errno);
  for (size_t i = 0; i < count; ++i) {
    if (auto ok = check_component(parts[i]); !ok) return std::unexpected(ok.error());
    const char* part = parts[i].c_str();
    int made = ::mkdirat(current.get(), part, 0777);
    const int mkdir_err = made == 0 ? 0 : errno;
    if (made != 0 && mkdir_err != EEXIST) return os_failure(mkdir_err);
    Fd next(::openat(current.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      const int err = errno;
      // Something that is not a folder (or a link) already has that name.
      if (mkdir_err == EEXIST && (err == ENOTDIR || err == ELOOP)) return os_failure(EEXIST);
      return os_failure(err);
    }
    current = std::move(next);
  }
  return current;
}

// Copies the entry's decompressed contents into `fd` through `buffer`.
Result<void> copy_entry(zip::EntryStream& stream, int fd, std::span<uint8_t> buffer) {
  while (true) {
    auto n = stream.read(buffer);
    if (!n) return std::unexpected(n.error());
    if (*n == 0) return {};
    size_t done = 0;
    while (done < *n) {
      const ssize_t w = ::write(fd, buffer.data() + done, *n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return os_failure(errno);
      }
      done += static_cast<size_t>(w);
    }
  }
}

struct Extraction {
  std::string project_id;
  std::string project_dir;
  std::string files_dir;
  std::string images_dir;
  std::string timestamp;
  db::Database* db = nullptr;
  int files_fd = -1;
  std::span<uint8_t> buffer;  // the one copy buffer of the whole archive
};

// Records the extracted file at `path` as a model linked to the project.
Result<Model> record_model(const Extraction& x, const std::string& path,
                           const std::string& extension) {
  Model m;
  m.id = new_id();
  m.metadata = file_size_metadata(path);
  m.thumbnail_path = generate_thumbnail_to(path, extension, x.images_dir, m.id);
  m.category = std::string(extension_to_category(extension));
  m.extension = extension;
  m.original_filename = file_name_of(path);
  m.name = stem_of(path);
  m.file_path = utf8_lossy(path);
  m.maker_category = kDefaultMakerCategory;
  m.created_at = x.timestamp;
  m.updated_at = x.timestamp;
  m.project_id = x.project_id;

  auto insert = x.db->prepare(kInsertModel);
  if (!insert) return std::unexpected(insert.error());
  if (auto b = insert->bind(m.id, m.name, std::optional<std::string>(), m.category, m.extension,
                            m.original_filename, m.file_path, m.thumbnail_path, m.metadata,
                            m.maker_category, m.created_at, m.updated_at);
      !b) {
    return std::unexpected(b.error());
  }
  if (auto r = insert->run(); !r) return std::unexpected(r.error());

  auto link = x.db->prepare(kLinkModel);
  if (!link) return std::unexpected(link.error());
  if (auto b = link->bind(new_id(), x.project_id, m.id); !b) return std::unexpected(b.error());
  if (auto r = link->run(); !r) return std::unexpected(r.error());
  return m;
}

// Handles entry `index` fully; appends its model when one is recorded.
Result<void> extract_entry(const Extraction& x, const zip::Archive& archive, size_t index,
                           std::vector<Model>& models) {
  auto stream = archive.open_entry(index);
  if (!stream) return std::unexpected(stream.error());
  const zip::EntryInfo& entry = archive.entry(index);
  const std::vector<std::string> parts = reduced_components(entry.name);

  if (entry.is_dir) {
    auto folder = open_folder_chain(x.files_fd, parts, parts.size());
    if (!folder) return std::unexpected(folder.error());
    return {};
  }
  if (parts.empty()) return {};

  auto parent = open_folder_chain(x.files_fd, parts, parts.size() - 1);
  if (!parent) return std::unexpected(parent.error());
  if (auto ok = check_component(parts.back()); !ok) return ok;
  Fd out(::openat(parent->get(), parts.back().c_str(),
                  O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) return os_failure(errno);
  if (auto copied = copy_entry(*stream, out.get(), x.buffer); !copied) return copied;
  if (::close(out.release()) != 0) return os_failure(errno);

  const std::string path = join_path(x.files_dir, join_components(parts, parts.size()));
  const std::string extension = extension_of(path);
  if (extension_to_category(extension) == kOther) return {};
  auto model = record_model(x, path, extension);
  if (!model) return std::unexpected(model.error());
  models.push_back(std::move(*model));
  return {};
}

Result<std::vector<Model>> extract(AppState& state, const std::string& project_id,
                                   const std::string& zip_path) {
  const std::string vault = state.vault_path();
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  auto project_dir = resolve_project_dir(*db, vault, project_id);
  if (!project_dir) return std::unexpected(project_dir.error());

  Extraction x;
  x.project_id = project_id;
  x.project_dir = *project_dir;
  x.files_dir = join_path(*project_dir, kFilesFolder);
  x.images_dir = join_path(*project_dir, kImagesFolder);
  x.db = &*db;
  if (auto made = create_dir_all(x.files_dir); !made) return std::unexpected(made.error());

  Fd zip_fd(::open(zip_path.c_str(), O_RDONLY | O_CLOEXEC));
  if (zip_fd.get() < 0) return os_failure(errno);
  auto archive = zip::Archive::open(zip::File(zip_fd.release()));
  if (!archive) return std::unexpected(archive.error());

  Fd files_fd(::open(x.files_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (files_fd.get() < 0) return os_failure(errno);
  x.files_fd = files_fd.get();

  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyBufferSize]);
  x.buffer = std::span<uint8_t>(buffer.get(), kCopyBufferSize);

  std::vector<Model> models;
  x.timestamp = now_rfc3339();
  for (size_t i = 0; i < archive->size(); ++i) {
    if (auto ok = extract_entry(x, *archive, i, models); !ok) return std::unexpected(ok.error());
  }
  return models;
}

}  // namespace

Result<std::vector<Model>> extract_zip_to_project(AppState& state, std::string project_id,
                                                  std::string zip_path) {
  return extract(state, project_id, zip_path);
}

}  // namespace kelvane
