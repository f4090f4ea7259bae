// What the imaging module's makers share: starting libvips, and the check
// that keeps libpng from allocating for a damaged PNG. Built into the
// imaging module only.
//
// Threading: any thread.
#pragma once

namespace kelvane {

// Starts libvips once, on first use, with its log output discarded, its
// operation cache off (every picture is made once, and names such as
// /proc/self/fd/N are reused for other files) and one worker per operation:
// with several, a decoder's failure on a damaged file can be lost and a
// partly grey picture written as if the file were whole. False when libvips
// can't be started.
bool vips_ready();

// Walks the chunk headers of the PNG in the open file `fd` up to IDAT (with
// pread, the offset left alone): false when a chunk claims more bytes than
// the file holds, which marks a damaged file. libpng would otherwise
// allocate the claimed length (up to 2 GiB) before finding the data missing.
bool png_chunks_fit(int fd);

}  // namespace kelvane
