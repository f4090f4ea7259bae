// PathArg: the type of a command argument that names a file or folder.
// Declaring a parameter of this type is all a command does to have the
// argument binder refuse a text with a NUL byte, which would end the path
// where the system reads it, so that another file than the one named would be
// read or written. Otherwise it is the text itself. A plain value.
#pragma once

#include <string>
#include <utility>

namespace kelvane {

struct PathArg : std::string {
  using std::string::string;
  PathArg(std::string text)
      : std::string(std::move(text)) {}  // NOLINT(google-explicit-constructor)
};

}  // namespace kelvane
