#include "imaging/vips_setup.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vips/vips8>

// After vips8, whose headers define what this one uses.
#include <vips/vector.h>

namespace kelvane {
namespace {

void drop_log(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

}  // namespace

bool vips_ready() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    g_log_set_handler(
        "VIPS",
        static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        drop_log, nullptr);
    if (VIPS_INIT("kelvane") != 0) return;
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    // No run-time generated vector code: the card pictures' workers scale at
    // once, and this liborc's code memory came apart under them (the window's
    // process died in it, about once in ten thousand pictures). The plain
    // paths are what the libraries fall back to without it.
    vips_vector_set_enabled(FALSE);
    ok = true;
  });
  return ok;
}

bool png_chunks_fit(int fd) {
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  const uint64_t size = ok ? static_cast<uint64_t>(st.st_size) : 0;
  uint64_t at = 8;  // after the signature
  while (ok) {
    unsigned char head[8];
    if (::pread(fd, head, sizeof head, static_cast<off_t>(at)) !=
        static_cast<ssize_t>(sizeof head)) {
      ok = false;
      break;
    }
    const uint64_t length = (uint64_t{head[0]} << 24) | (uint64_t{head[1]} << 16) |
                            (uint64_t{head[2]} << 8) | uint64_t{head[3]};
    const uint64_t end = at + 8 + length + 4;  // header, data, CRC
    if (end > size) ok = false;
    if (std::memcmp(head + 4, "IDAT", 4) == 0 || std::memcmp(head + 4, "IEND", 4) == 0) break;
    at = end;
  }
  return ok;
}

}  // namespace kelvane
