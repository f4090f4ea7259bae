// Thumbnails rendered by the page (Base64 PNG data) and cover pictures picked
// by the user, stored in the model's images folder.
#include "commands/thumbnail_commands.h"

#include <exception>
#include <string_view>

#include "commands/open_db.h"
#include "commands/pending_files.h"
#include "commands/staged_copy.h"
#include "commands/vault_layout.h"
#include "db/row_readers.h"
#include "platform/base64.h"
#include "platform/clock.h"
#include "platform/file_copy.h"
#include "platform/paths.h"
#include "platform/staged_file.h"

namespace kelvane {

namespace {

constexpr std::string_view kPngPrefix = "data:image/png;base64,";
constexpr std::string_view kJpegPrefix = "data:image/jpeg;base64,";
constexpr std::string_view kSetThumbnail = "UPDATE models SET thumbnail_path = ?1 WHERE id = ?2";
constexpr std::string_view kSetCover =
    "UPDATE models SET thumbnail_path = ?1, updated_at = ?2 WHERE id = ?3";

// The model id names files and folders, so it must be one plain path
// component: "../x" or "a/b" would write outside the images folder.
Result<void> check_model_id(const std::string& id) {
  if (id.empty() || id == "." || id == ".." || id.find('/') != std::string::npos ||
      id.find('\0') != std::string::npos) {
    return std::unexpected("Invalid model id: " + id);
  }
  return {};
}

// Strips every leading PNG data-address prefix, then every JPEG one.
std::string_view strip_prefixes(std::string_view data) {
  while (data.starts_with(kPngPrefix)) data.remove_prefix(kPngPrefix.size());
  while (data.starts_with(kJpegPrefix)) data.remove_prefix(kJpegPrefix.size());
  return data;
}

// Opens the database and makes the model's images folder.
struct Target {
  db::Database db;
  std::string images_dir;
};

Result<Target> open_images_dir(AppState& state, const std::string& model_id) {
  const std::string vault = state.vault_path();
  auto db = open_db(state);
  if (!db) return std::unexpected(db.error());
  std::string dir = get_model_images_dir(*db, model_id, vault);
  if (auto r = create_dir_all(dir); !r) return std::unexpected(r.error());
  return Target{std::move(*db), std::move(dir)};
}

// The folder holding `path` (its text up to the last "/").
std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

Result<std::string> save_thumbnail(AppState& state, std::string model_id, std::string base64_data) {
  if (auto r = check_model_id(model_id); !r) return std::unexpected(r.error());
  auto target = open_images_dir(state, model_id);
  if (!target) return std::unexpected(target.error());
  const std::string name = model_id + ".png";
  const std::string file = join_path(target->images_dir, name);
  auto bytes = base64_decode(strip_prefixes(base64_data));
  if (!bytes) return std::unexpected(bytes.error());
  // Written aside, then moved over the previous thumbnail at once: a kill
  // mid-write never leaves half a picture under the name the row holds.
  auto images = open_sub_folder(parent_of(target->images_dir), kImagesFolder);
  if (!images) return std::unexpected(images.error());
  const Fd staging = open_staging_folder(state.vault_path());
  auto staged = StagedFile::create(staging.get(), images->get());
  if (!staged) return std::unexpected(staged.error());
  if (int err = write_all(staged->fd(), bytes->data(), bytes->size()); err != 0) {
    return std::unexpected(os_error_text(err));
  }
  PendingFiles pending(target->db);
  if (auto r = pending.record({{file, false}}); !r) return std::unexpected(r.error());
  if (auto r = staged->replace(name); !r) return std::unexpected(r.error());
  const std::string text = utf8_lossy(file);
  if (auto r = db::execute(target->db, kSetThumbnail, text, model_id); !r) {
    return std::unexpected(r.error());
  }
  return text;
}

Result<std::string> import_cover_image(AppState& state, std::string model_id, PathArg image_path) {
  if (auto r = check_model_id(model_id); !r) return std::unexpected(r.error());
  if (!path_exists(image_path)) return std::unexpected("Image not found: " + image_path);
  auto target = open_images_dir(state, model_id);
  if (!target) return std::unexpected(target.error());
  const std::string name = model_id + "_cover." + extension_of(image_path);
  const std::string file = join_path(target->images_dir, name);
  if (auto too_long = path_limit_error(file, name)) return std::unexpected(*too_long);
  // Written aside and checked, then moved over the previous cover at once.
  auto images = open_sub_folder(parent_of(target->images_dir), kImagesFolder);
  if (!images) return std::unexpected(images.error());
  auto staged = stage_copy(state.vault_path(), images->get(), image_path);
  if (!staged) return std::unexpected(staged.error());
  PendingFiles pending(target->db);
  if (auto r = pending.record({{file, false}}); !r) return std::unexpected(r.error());
  if (auto r = staged->replace(name); !r) return std::unexpected(copy_failure(r.error()));
  const std::string text = utf8_lossy(file);
  if (auto r = db::execute(target->db, kSetCover, text, now_rfc3339(), model_id); !r) {
    return std::unexpected(r.error());
  }
  return text;
}

}  // namespace kelvane
