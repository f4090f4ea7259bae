#include "imaging/thumbnail.h"

namespace kelvane {

std::optional<std::string> generate_thumbnail_to(const std::string&, std::string_view,
                                                 const std::string&, const std::string&) {
  return std::nullopt;
}

}  // namespace kelvane
