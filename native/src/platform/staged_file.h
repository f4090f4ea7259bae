// Files written aside and then put in place: an imported file is written
// into the vault's staging folder (or, where the target lies on another file
// system, nameless inside the target folder), checked, and only then given
// its name, so that no name ever holds a partial file and no existing file
// is ever replaced by other bytes.
//
// Where the kernel allows it the file has no name at all until it is placed
// (O_TMPFILE), so a killed process leaves nothing behind; otherwise it has a
// unique name in the staging folder, which start-up empties.
//
// Threading: a StagedFile is used by one thread at a time; it may be made
// on one thread and moved to another that places it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "platform/unique_fd.h"

namespace kelvane {

// Opens the folder `name` inside the open folder `parent` without following
// a symbolic link. On failure returns the file system's "{} (os error {})"
// text; a link in its place reads "Too many levels of symbolic links".
std::expected<Fd, std::string> open_folder_at(int parent, const std::string& name);

// Opens the folder at `path` (links in it followed) for use as a parent.
std::expected<Fd, std::string> open_folder_fd(const std::string& path);

// Removes everything inside the folder at `path` (links not followed);
// failures are ignored.
void empty_folder(const std::string& path);

// The free space of the file system holding the open folder `dir`, and the
// text refusing a write of `needed` bytes that doesn't fit:
// "Not enough free space: <what> needs 10.0 GB, 1.2 GB are free".
// Succeeds when the free space can't be read.
std::expected<void, std::string> check_free_space(int dir, uint64_t needed, std::string_view what);

// A size in decimal units with one decimal: "512 bytes", "1.2 MB", "10.0 GB".
std::string format_size(uint64_t bytes);

// How a staged file was put in place.
struct Placed {
  std::string name;     // the name it holds in the target folder
  bool shared = false;  // an identical file already held it and was kept
};

class StagedFile {
 public:
  // Makes an empty file (mode 0666 before the umask) for a file that will be
  // placed into the open folder `target`: nameless inside the open staging
  // folder `staging` when both lie on one file system, else nameless inside
  // `target`; where the file system has no nameless files, uniquely named
  // there. On failure returns the file system's text.
  static std::expected<StagedFile, std::string> create(int staging, int target);

  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  // Removes the file unless it has been placed.
  ~StagedFile();

  // Open for reading and writing.
  int fd() const { return fd_.get(); }

  // Makes the open folder `target` the one the file will be placed into.
  // False, and nothing changed, when `target` lies on another file system
  // than the file, which can't be linked there.
  bool retarget(int target);

  // Gives the file the name `name` in `target` without replacing anything:
  // when a regular file with the same bytes has that name it is kept and
  // this one dropped (`shared`); when a different regular file has it, the
  // first free name of "stem (2).ext", "stem (3).ext", ... is taken. A
  // folder or a symbolic link holding the name fails as creating a file
  // there would ("Is a directory", "Too many levels of symbolic links").
  // On failure returns the file system's text and the file stays staged.
  std::expected<Placed, std::string> place(const std::string& name);

  // Gives the file the name `name` in `target`, replacing what is there
  // (a cover picture taking the place of the previous one).
  std::expected<void, std::string> replace(const std::string& name);

 private:
  StagedFile(Fd fd, int target, int staging, dev_t device, std::string temp_name)
      : fd_(std::move(fd)),
        target_(target),
        staging_(staging),
        device_(device),
        temp_name_(std::move(temp_name)) {}
  // Links the file under `name` in the target folder; errno on failure.
  int link_as(const std::string& name);
  void drop();

  Fd fd_;
  int target_;
  int staging_;
  dev_t device_;           // the file system the file lives on
  std::string temp_name_;  // empty for a nameless file
  bool placed_ = false;
};

// The n-th free-name candidate of `name`: "part.stl" gives "part (2).stl"
// for n = 2; "README" gives "README (2)"; ".hidden" gives ".hidden (2)".
std::string numbered_name(std::string_view name, unsigned n);

}  // namespace kelvane
