// libFuzzer target: open an archive from arbitrary bytes and read every
// entry to its end. Any crash, leak, hang or sanitizer report is a fault.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "zip/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("zip-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) {
      close(fd);
      return 0;
    }
    written += static_cast<size_t>(n);
  }
  auto archive = kelvane::zip::Archive::open(kelvane::zip::File(fd));
  if (!archive) return 0;
  std::vector<uint8_t> buffer(64 * 1024);
  for (size_t i = 0; i < archive->size(); ++i) {
    auto stream = archive->open_entry(i);
    if (!stream) continue;
    // Bounded so that a tiny input declaring a huge entry ends in time.
    uint64_t total = 0;
    while (total < (uint64_t{64} << 20)) {
      auto n = stream->read(buffer);
      if (!n || *n == 0) break;
      total += *n;
    }
  }
  return 0;
}
