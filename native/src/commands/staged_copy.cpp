/*
 * Stages a copy of a source file for an open vault folder: it checks free space when the source's
 * size can be read, creates a staged file, copies into it and compares byte counts, leaving the
 * naming to the caller.
 */
#include "commands/staged_copy.h"

#include "commands/vault_layout.h"
#include "platform/file_copy.h"

namespace kelvane {

std::string copy_failure(std::string_view why) { return "Copy failed: " + std::string(why); }

Result<StagedFile> stage_copy(std::string_view vault, int folder, const std::string& source_path) {
  // When the size can't be read, the space check is skipped and the copy itself decides.
  if (auto size = regular_file_size(source_path); size) {
    if (auto fits = check_free_space(folder, *size, "the file"); !fits) {
      return std::unexpected(fits.error());
    }
  }
  const Fd staging = open_staging_folder(vault);
  auto staged = StagedFile::create(staging.get(), folder);
  if (!staged) return std::unexpected(copy_failure(staged.error()));
  auto copied = copy_file_into(source_path, staged->fd());
  if (!copied) return std::unexpected(copy_failure(copied.error()));
  // A short copy is refused here rather than handed back; for example, 900 bytes copied of 1000
  // fails.
  if (copied->copied != copied->source_size) {
    return std::unexpected(copy_failure("the copy holds " + std::to_string(copied->copied) +
                                        " bytes, the source " +
                                        std::to_string(copied->source_size)));
  }
  return staged;
}

}  // namespace kelvane
