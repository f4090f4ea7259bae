/*
 * Compresses a text into one complete gzip member with ISA-L at level 1. It makes repeated calls
 * on one stream and grows the output buffer until the stream reaches its end state.
 */
#include "shell/gzip.h"

#include <isa-l/igzip_lib.h>

#include <vector>

namespace kelvane::shell {

std::optional<std::string> gzip_fast(std::string_view text) {
  // ISA-L counts input in 32 bits, so a larger text is refused rather than cut short.
  if (text.size() > UINT32_MAX) return std::nullopt;
  std::vector<uint8_t> level_buffer(ISAL_DEF_LVL1_DEFAULT);
  isal_zstream stream;
  isal_deflate_init(&stream);
  stream.level = 1;
  stream.level_buf = level_buffer.data();
  stream.level_buf_size = static_cast<uint32_t>(level_buffer.size());
  stream.gzip_flag = IGZIP_GZIP;
  // All input is present at once, so end of stream is declared from the first call and the trailer
  // follows once the input is consumed.
  stream.end_of_stream = 1;
  stream.flush = NO_FLUSH;
  stream.next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uint32_t>(text.size());

  // JSON shrinks several times over; the buffer grows when it doesn't.
  std::string out(text.size() / 4 + 1024, '\0');
  size_t written = 0;
  while (true) {
    stream.next_out = reinterpret_cast<uint8_t*>(out.data() + written);
    stream.avail_out = static_cast<uint32_t>(out.size() - written);
    if (isal_deflate(&stream) != COMP_OK) return std::nullopt;
    written = out.size() - stream.avail_out;
    if (stream.internal_state.state == ZSTATE_END) break;
    // Until the end state, the output is full. Doubling keeps the `written` bytes, and the next
    // pass points past them. For example, a 600 KiB text starts with 154624 bytes.
    out.resize(out.size() * 2);
  }
  out.resize(written);
  return out;
}

}  // namespace kelvane::shell
