// A separable Lanczos3 resampler for small pictures held in memory. libvips
// reduces with a Lanczos3 kernel but enlarges only through interpolators;
// this is what enlarges pictures smaller than the thumbnail.
#pragma once

#include <cstdint>
#include <vector>
#include <vips/vips8>

namespace kelvane {

// Resamples `in` (w by h pixels of `bands` interleaved samples, each in
// [0, max_value]) to tw by th with a Lanczos filter of radius 3, edges
// clamped; results are rounded and clamped to [0, max_value].
std::vector<uint16_t> lanczos3_resample(const std::vector<uint16_t>& in, int w, int h, int bands,
                                        int tw, int th, int max_value);

// Enlarges an 8- or 16-bit picture to tw by th with lanczos3_resample,
// keeping its bands, sample format and interpretation. Throws vips::VError
// when libvips fails.
vips::VImage lanczos3_enlarge(const vips::VImage& in, int tw, int th);

}  // namespace kelvane
