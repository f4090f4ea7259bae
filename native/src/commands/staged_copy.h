// A file copied into the vault the safe way: written aside, checked whole,
// and only then given its name by the caller. Imports and cover pictures
// copy this way; the failures of the copy itself read "Copy failed: …".
//
// Threading: none of its own; a call touches only the files it is given.
#pragma once

#include <string>
#include <string_view>

#include "commands/app_state.h"
#include "platform/staged_file.h"

namespace kelvane {

// "Copy failed: <why>", the text of every failure while copying or placing.
std::string copy_failure(std::string_view why);

// Copies the file at `source_path` aside for the open folder `folder`: refuses
// it when its size is known and doesn't fit the free space ("Not enough free
// space: the file needs …"), stages a file (in `vault`'s staging folder where
// it can), copies into it and checks the copy holds every byte of the source.
// On success returns the staged file, not yet placed; on failure the texts
// above or copy_failure(…), and nothing is left under any name.
Result<StagedFile> stage_copy(std::string_view vault, int folder, const std::string& source_path);

}  // namespace kelvane
