/*
 * Lower-cases text by byte arithmetic when every byte is ASCII, and otherwise through ICU's full
 * mapping in the root locale.
 */
#include "platform/text_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace kelvane {

std::string to_lower_full(std::string_view text) {
  // Pure ASCII needs no tables; this is every extension in practice.
  bool ascii = true;
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
  }
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // With the root locale, no language-specific rules such as Turkish dotless i apply, whatever the
  // user's locale.
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

}  // namespace kelvane
