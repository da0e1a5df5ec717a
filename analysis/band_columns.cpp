// Why this gives the bits of analyse_bands:
// - A band's envelope g(k) and cos/sin of theta(k) depend on k only, so they
//   are computed once per band, by the same expressions, and shared by all
//   columns. exp and cos are even and sin odd, bit for bit (tested), so each
//   |k| is evaluated once and mirrored.
// - Each column's sum runs over k in increasing order with the same
//   operations, w = g * x, re = re + w * cos, im = im + w * sin; columns
//   sit in SIMD lanes, never mixed. Products and sums are separate IEEE
//   operations: the build forbids contraction into fused multiply-adds.
//   Samples are kept as floats and widened exactly, as the direct path does.
// - Offsets where a column has no sample are visited with a sample of 0, or
//   skipped when no column of a group has one there. Such terms are +-0 and
//   change no sum (up to the sign of a zero sum, which the magnitude squares
//   away).
//
// Memory is what a cold start pays for (every new page faults), so the
// columns share one copy of the stretch laid out for the lanes:
// row i holds samples i, i + step, i + 2 step, i + 3 step, and the four
// columns of quad q read rows first + 4 q step + k.
#include "band_columns.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "band_bank.h"

namespace {

constexpr int quad = 4;          // columns per vector
constexpr int lanes = 2 * quad;  // columns summed together
using Vec4 = double __attribute__((vector_size(32)));
using Vec4f = float __attribute__((vector_size(16)));

// Four floats widened exactly to doubles.
struct Widen {
  static void load(const float* x, Vec4& out) {
    Vec4f narrow;
    std::memcpy(&narrow, x, sizeof narrow);
    out = __builtin_convertvector(narrow, Vec4);
  }
};

// The same in one AVX instruction (the generic form compiles to two halves).
struct WidenAvx {
  __attribute__((target("avx2"))) static void load(const float* x, Vec4& out) {
    out = _mm256_cvtps_pd(_mm_loadu_ps(x));
  }
};

// The kernel body, inlined into one function per target below. Row t of
// each quad's samples is at x_low + 4 t and x_high + 4 t; g, c and s hold
// one value per row.
template <typename Load>
inline void sum_lanes(const double* g, const double* c, const double* s, const float* x_low,
                      const float* x_high, int terms, double* re_out, double* im_out) {
  Vec4 re_low = {0, 0, 0, 0};
  Vec4 re_high = re_low;
  Vec4 im_low = re_low;
  Vec4 im_high = re_low;
  for (int t = 0; t < terms; ++t) {
    Vec4 x_low_wide;
    Vec4 x_high_wide;
    Load::load(x_low + t * quad, x_low_wide);
    Load::load(x_high + t * quad, x_high_wide);
    const Vec4 w_low = g[t] * x_low_wide;
    const Vec4 w_high = g[t] * x_high_wide;
    re_low = re_low + w_low * c[t];
    re_high = re_high + w_high * c[t];
    im_low = im_low + w_low * s[t];
    im_high = im_high + w_high * s[t];
  }
  std::memcpy(re_out, &re_low, sizeof re_low);
  std::memcpy(re_out + quad, &re_high, sizeof re_high);
  std::memcpy(im_out, &im_low, sizeof im_low);
  std::memcpy(im_out + quad, &im_high, sizeof im_high);
}

using SumLanes = void (*)(const double*, const double*, const double*, const float*, const float*,
                          int, double*, double*);

__attribute__((flatten)) void sum_lanes_baseline(const double* g, const double* c, const double* s,
                                                 const float* x_low, const float* x_high, int terms,
                                                 double* re, double* im) {
  sum_lanes<Widen>(g, c, s, x_low, x_high, terms, re, im);
}

__attribute__((target("avx2"), flatten)) void sum_lanes_avx2(const double* g, const double* c,
                                                             const double* s, const float* x_low,
                                                             const float* x_high, int terms,
                                                             double* re, double* im) {
  sum_lanes<WidenAvx>(g, c, s, x_low, x_high, terms, re, im);
}

// Inclusive range of offsets or rows; empty when first > last.
struct Range {
  std::int64_t first;
  std::int64_t last;
  std::int64_t size() const { return last >= first ? last - first + 1 : 0; }
};

Range intersect(Range a, Range b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }
Range hull(Range a, Range b) {
  if (a.size() == 0) return b;
  if (b.size() == 0) return a;
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// A band's envelope and phase terms for k = first .. last, stored from
// index 0. Each |k| is evaluated once and mirrored.
struct BandTables {
  std::vector<double> g;
  std::vector<double> c;
  std::vector<double> s;
};

void fill_tables(BandTables& tables, Range offsets, double period_s, double sr) {
  const double envelope_peak = 1.0 / std::sqrt(two_pi);
  const std::int64_t first = offsets.first;
  const std::int64_t last = offsets.last;
  const std::int64_t a_first =
      (first <= 0 && last >= 0) ? 0 : std::min(std::llabs(first), std::llabs(last));
  const std::int64_t a_last = std::max(std::llabs(first), std::llabs(last));
  for (std::int64_t a = a_first; a <= a_last; ++a) {
    const double u = (static_cast<double>(a) / sr) / period_s;
    const double g = envelope_peak * std::exp(-0.5 * (u * u));
    const double theta = two_pi * u;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    if (a >= first && a <= last) {
      const auto at = static_cast<std::size_t>(a - first);
      tables.g[at] = g;
      tables.c[at] = c;
      tables.s[at] = s;
    }
    if (a != 0 && -a >= first && -a <= last) {
      const auto at = static_cast<std::size_t>(-a - first);
      tables.g[at] = g;
      tables.c[at] = c;
      tables.s[at] = -s;
    }
  }
}

// Above this the shared rows would take too much memory (only a long
// recording with a huge sample rate gets there): such input is analysed
// column by column instead, with the same result.
constexpr std::int64_t max_shared_rows = std::int64_t{1} << 23;

void analyse_one_by_one(const float* samples, std::int32_t count, std::int32_t sample_rate,
                        std::int64_t first_center, std::int64_t column_step, int column_count,
                        int first_band, BandMagnitudes* out) {
  BandMagnitudes all;
  for (int column = 0; column < column_count; ++column) {
    const std::int64_t center = first_center + column_step * column;
    analyse_bands(samples, static_cast<std::int32_t>(center), count, sample_rate, all);
    std::copy(all.begin() + first_band, all.end(), out[column].begin() + first_band);
  }
}

}  // namespace

SumKernel best_sum_kernel() {
  return __builtin_cpu_supports("avx2") ? SumKernel::avx2 : SumKernel::baseline;
}

void analyse_band_columns(const float* samples, std::int32_t count, std::int32_t sample_rate,
                          std::int32_t first_center, std::int32_t column_step, int column_count,
                          int first_band, BandMagnitudes* out, SumKernel kernel) {
  first_band = std::max(first_band, 0);
  if (column_count <= 0 || first_band >= BAND_COUNT) return;
  const double reach = kernel_reach_periods();
  const double sr = static_cast<double>(sample_rate);
  const SumLanes sum = kernel == SumKernel::avx2 ? sum_lanes_avx2 : sum_lanes_baseline;
  const std::int64_t step = column_step;
  auto center = [&](std::int64_t column) { return first_center + step * column; };

  // The longest kernel among the bands computed (lower bands are longer).
  const std::int64_t widest = kernel_half_length(reach, 1.0 / band_frequency_hz(first_band), sr);
  const int groups = (column_count + lanes - 1) / lanes;

  // Per group of 8 columns, the offsets at which one of them has a sample,
  // and the hull of the shared rows the group's two quads read there.
  std::vector<Range> group_offsets(static_cast<std::size_t>(groups));
  Range rows{0, -1};
  Range all_offsets{0, -1};
  for (int group = 0; group < groups; ++group) {
    const int last_column = std::min(column_count, (group + 1) * lanes) - 1;
    const std::int64_t low = std::min(center(group * lanes), center(last_column));
    const std::int64_t high = std::max(center(group * lanes), center(last_column));
    const Range offsets = intersect({-widest, widest}, {-high, std::int64_t{count} - 1 - low});
    group_offsets[group] = offsets;
    if (offsets.size() == 0) continue;
    all_offsets = hull(all_offsets, offsets);
    const std::int64_t quad_low = center(group * lanes);
    const std::int64_t quad_high = center(group * lanes + quad);
    rows = hull(rows, {std::min(quad_low, quad_high) + offsets.first,
                       std::max(quad_low, quad_high) + offsets.last});
  }
  // A zero or negative rate has no finite terms or none at all: the direct
  // evaluation is as cheap.
  if (sample_rate <= 0 || rows.size() > max_shared_rows) {
    analyse_one_by_one(samples, count, sample_rate, first_center, step, column_count, first_band,
                       out);
    return;
  }

  // Row r holds samples rows.first + r + l * step, l = 0..3 (0 outside the stretch).
  std::vector<float> shared(static_cast<std::size_t>(std::max<std::int64_t>(rows.size(), 1)) * quad,
                            0.0f);
  for (std::int64_t r = 0; r < rows.size(); ++r) {
    for (int l = 0; l < quad; ++l) {
      const std::int64_t j = rows.first + r + step * l;
      if (j >= 0 && j < count) shared[static_cast<std::size_t>(r * quad + l)] = samples[j];
    }
  }
  auto row_of = [&](std::int64_t sample) {
    return shared.data() + static_cast<std::size_t>(sample - rows.first) * quad;
  };

  // One table buffer for all bands, sized for the widest.
  const auto table_size = static_cast<std::size_t>(std::max<std::int64_t>(all_offsets.size(), 1));
  BandTables tables{std::vector<double>(table_size), std::vector<double>(table_size),
                    std::vector<double>(table_size)};
  double re[lanes];
  double im[lanes];
  for (int band = first_band; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int64_t half_length = kernel_half_length(reach, period_s, sr);
    const Range band_offsets = intersect(all_offsets, {-half_length, half_length});
    if (band_offsets.size() > 0) fill_tables(tables, band_offsets, period_s, sr);
    const double weight = 1.0 / std::sqrt(period_s);
    for (int group = 0; group < groups; ++group) {
      const Range offsets = intersect(group_offsets[group], band_offsets);
      std::fill(re, re + lanes, 0.0);
      std::fill(im, im + lanes, 0.0);
      if (offsets.size() > 0) {
        const auto at = static_cast<std::size_t>(offsets.first - band_offsets.first);
        sum(tables.g.data() + at, tables.c.data() + at, tables.s.data() + at,
            row_of(center(group * lanes) + offsets.first),
            row_of(center(group * lanes + quad) + offsets.first), static_cast<int>(offsets.size()),
            re, im);
      }
      for (int lane = 0; lane < lanes && group * lanes + lane < column_count; ++lane) {
        out[group * lanes + lane][band] =
            weight * std::sqrt(re[lane] * re[lane] + im[lane] * im[lane]);
      }
    }
  }
}
