/*
 * Resizes interleaved integer samples in two separable passes: first horizontal into a buffer of
 * doubles, then vertical into rounded, clamped integers. make_taps works out, for each output
 * position, the first source index and the normalised Lanczos3 weights that both passes use.
 * Source indices outside the picture are clamped to the nearest edge. lanczos3_enlarge copies a
 * libvips picture's pixels into 16-bit samples, resamples them, and builds a new picture in the
 * input's 8- or 16-bit format with its interpretation.
 */
#include "imaging/lanczos.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvane {

namespace {

// Half-width of the kernel in source samples; lanczos3 is zero at and beyond this distance.
constexpr double kRadius = 3.0;

double sinc(double x) {
  // Avoids 0/0 at the centre, where the limit of sin(πx)/(πx) is 1.
  if (x == 0.0) return 1.0;
  double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

double lanczos3(double x) {
  if (x <= -kRadius || x >= kRadius) return 0.0;
  return sinc(x) * sinc(x / kRadius);
}

// One output position's source taps and their normalised weights.
struct Taps {
  // May be negative or reach past the last sample; the resampler clamps each index when it reads.
  int first = 0;
  std::vector<double> weights;
};

// Worked case, 4 to 8: scale is 2, stretch is 1 and support is 3. For o = 0 the centre is 0.5/2 -
// 0.5 = -0.25, so the taps run from ceil(-3.25) = -3 to floor(2.75) = 2, six weights in all.
std::vector<Taps> make_taps(int in_size, int out_size) {
  const double scale = static_cast<double>(out_size) / in_size;
  // When reducing, for example 8 to 4, stretch is 2. Support grows to 6 and distances are divided
  // by 2, so each output averages over the wider footprint it covers.
  const double stretch = std::max(1.0, 1.0 / scale);  // widen the kernel when reducing
  const double support = kRadius * stretch;
  std::vector<Taps> taps(static_cast<size_t>(out_size));
  for (int o = 0; o < out_size; ++o) {
    // Maps the output pixel's centre into source coordinates, so that pixel centres line up at
    // both ends.
    const double centre = (o + 0.5) / scale - 0.5;
    const int lo = static_cast<int>(std::ceil(centre - support));
    const int hi = static_cast<int>(std::floor(centre + support));
    Taps& t = taps[static_cast<size_t>(o)];
    t.first = lo;
    double sum = 0.0;
    for (int i = lo; i <= hi; ++i) {
      double wgt = lanczos3((i - centre) / stretch);
      t.weights.push_back(wgt);
      sum += wgt;
    }
    // Normalising makes the weights sum to 1, so a flat input stays flat. The guard skips the
    // division when the weights sum to zero.
    if (sum != 0.0) {
      for (double& wgt : t.weights) wgt /= sum;
    }
  }
  return taps;
}

}  // namespace

std::vector<uint16_t> lanczos3_resample(const std::vector<uint16_t>& in, int w, int h, int bands,
                                        int tw, int th, int max_value) {
  const auto across = make_taps(w, tw);
  const auto down = make_taps(h, th);
  const size_t b = static_cast<size_t>(bands);
  // Edge replication: an index of -3 reads sample 0, and an index of n+1 reads sample n-1.
  auto clamp_index = [](int i, int n) { return static_cast<size_t>(std::clamp(i, 0, n - 1)); };

  // Horizontal pass into doubles, then the vertical pass.
  std::vector<double> mid(static_cast<size_t>(tw) * static_cast<size_t>(h) * b);
  for (int y = 0; y < h; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int x = 0; x < tw; ++x) {
      const Taps& t = across[static_cast<size_t>(x)];
      double* dst =
          &mid[(static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)) * b];
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const size_t src = (row + clamp_index(t.first + static_cast<int>(k), w)) * b;
        // mid starts zero-filled from its constructor, so += accumulates from zero.
        for (size_t c = 0; c < b; ++c) dst[c] += t.weights[k] * in[src + c];
      }
    }
  }
  std::vector<uint16_t> out(static_cast<size_t>(tw) * static_cast<size_t>(th) * b);
  std::vector<double> acc(b);
  for (int y = 0; y < th; ++y) {
    const Taps& t = down[static_cast<size_t>(y)];
    for (int x = 0; x < tw; ++x) {
      // acc is shared across output pixels and must be zeroed before each one.
      std::fill(acc.begin(), acc.end(), 0.0);
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const size_t src =
            (clamp_index(t.first + static_cast<int>(k), h) * static_cast<size_t>(tw) +
             static_cast<size_t>(x)) *
            b;
        for (size_t c = 0; c < b; ++c) acc[c] += t.weights[k] * mid[src + c];
      }
      uint16_t* dst =
          &out[(static_cast<size_t>(y) * static_cast<size_t>(tw) + static_cast<size_t>(x)) * b];
      for (size_t c = 0; c < b; ++c) {
        // Lanczos has negative lobes, so sums can overshoot past 0 or max_value near sharp edges;
        // rounding and clamping keep results in range.
        dst[c] = static_cast<uint16_t>(
            std::clamp(std::round(acc[c]), 0.0, static_cast<double>(max_value)));
      }
    }
  }
  return out;
}

vips::VImage lanczos3_enlarge(const vips::VImage& in, int tw, int th) {
  const bool sixteen = in.format() == VIPS_FORMAT_USHORT;
  // Every format other than 16-bit unsigned goes through the 8-bit path.
  vips::VImage src = sixteen ? in : in.cast(VIPS_FORMAT_UCHAR);
  const int w = src.width(), h = src.height(), bands = src.bands();
  size_t size = 0;
  // The buffer is allocated by libvips and freed with g_free below once its samples are copied
  // out. Its length is w*h*bands samples of the chosen type.
  void* raw = src.write_to_memory(&size);
  const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bands);
  std::vector<uint16_t> samples(count);
  if (sixteen) {
    const auto* p = static_cast<const uint16_t*>(raw);
    std::copy(p, p + count, samples.begin());
  } else {
    const auto* p = static_cast<const uint8_t*>(raw);
    std::copy(p, p + count, samples.begin());
  }
  g_free(raw);

  std::vector<uint16_t> scaled =
      lanczos3_resample(samples, w, h, bands, tw, th, sixteen ? 65535 : 255);
  // The copy makes libvips own the pixels; the vectors here die on return.
  VipsImage* made = nullptr;
  if (sixteen) {
    made = vips_image_new_from_memory_copy(scaled.data(), scaled.size() * sizeof(uint16_t), tw, th,
                                           bands, VIPS_FORMAT_USHORT);
  } else {
    // Narrowing is exact here, because every value was already clamped to at most 255.
    std::vector<uint8_t> bytes(scaled.begin(), scaled.end());
    made = vips_image_new_from_memory_copy(bytes.data(), bytes.size(), tw, th, bands,
                                           VIPS_FORMAT_UCHAR);
  }
  // A null result means libvips failed; VError carries its error text.
  if (made == nullptr) throw vips::VError();
  // STEAL hands the new image's reference to the wrapper without adding another.
  vips::VImage out(made, vips::STEAL);
  // Copies the input's interpretation onto the result, which was built from raw samples.
  return out.copy(vips::VImage::option()->set("interpretation", in.interpretation()));
}

}  // namespace kelvane
