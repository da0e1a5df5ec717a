// Why this gives the bits of analyse_bands:
// - A band's envelope g(k) and cos/sin of theta(k) depend on k only, so they
//   are computed once per band, by the same expressions, and shared by all
//   columns. exp and cos are even and sin odd, bit for bit (tested), so only
//   k >= 0 is evaluated and mirrored.
// - Each column's sum runs over k in increasing order with the same
//   operations, w = g * x, re = re + w * cos, im = im + w * sin; columns
//   sit in SIMD lanes, never mixed. Products and sums are separate IEEE
//   operations: the build forbids contraction into fused multiply-adds.
// - Offsets outside the stretch are visited with a sample of 0. Their terms
//   are +-0 and leave every partial sum unchanged (up to the sign of a zero
//   sum, which the magnitude squares away).
#include "band_columns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "band_bank.h"

namespace {

constexpr int lanes = 8;  // columns summed together
using Vec4 = double __attribute__((vector_size(32)));

// The kernel body, compiled once per target below. x holds `terms` rows of
// 8 lane samples; g, c and s one value per row.
__attribute__((always_inline)) inline void sum_lanes(const double* g, const double* c,
                                                     const double* s, const double* x, int terms,
                                                     double* re_out, double* im_out) {
  Vec4 re_low = {0, 0, 0, 0};
  Vec4 re_high = re_low;
  Vec4 im_low = re_low;
  Vec4 im_high = re_low;
  for (int t = 0; t < terms; ++t) {
    Vec4 x_low;
    Vec4 x_high;
    std::memcpy(&x_low, x + t * lanes, sizeof x_low);
    std::memcpy(&x_high, x + t * lanes + 4, sizeof x_high);
    const Vec4 w_low = g[t] * x_low;
    const Vec4 w_high = g[t] * x_high;
    re_low = re_low + w_low * c[t];
    re_high = re_high + w_high * c[t];
    im_low = im_low + w_low * s[t];
    im_high = im_high + w_high * s[t];
  }
  std::memcpy(re_out, &re_low, sizeof re_low);
  std::memcpy(re_out + 4, &re_high, sizeof re_high);
  std::memcpy(im_out, &im_low, sizeof im_low);
  std::memcpy(im_out + 4, &im_high, sizeof im_high);
}

void sum_lanes_baseline(const double* g, const double* c, const double* s, const double* x,
                        int terms, double* re, double* im) {
  sum_lanes(g, c, s, x, terms, re, im);
}

__attribute__((target("avx2"))) void sum_lanes_avx2(const double* g, const double* c,
                                                    const double* s, const double* x, int terms,
                                                    double* re, double* im) {
  sum_lanes(g, c, s, x, terms, re, im);
}

// A band's envelope and phase terms for k = first .. last, stored from
// index 0. Each |k| is evaluated once and mirrored.
struct BandTables {
  std::vector<double> g;
  std::vector<double> c;
  std::vector<double> s;
};

void fill_tables(BandTables& tables, std::int64_t first, std::int64_t last, double period_s,
                 double sr) {
  const double envelope_peak = 1.0 / std::sqrt(two_pi);
  const std::int64_t a_first = (first <= 0 && last >= 0) ? 0 : std::min(std::llabs(first), std::llabs(last));
  const std::int64_t a_last = std::max(std::llabs(first), std::llabs(last));
  for (std::int64_t a = a_first; a <= a_last; ++a) {
    const double u = (static_cast<double>(a) / sr) / period_s;
    const double g = envelope_peak * std::exp(-0.5 * (u * u));
    const double theta = two_pi * u;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    if (a <= last && a >= first) {
      const auto at = static_cast<std::size_t>(a - first);
      tables.g[at] = g;
      tables.c[at] = c;
      tables.s[at] = s;
    }
    if (-a >= first && -a <= last && a != 0) {
      const auto at = static_cast<std::size_t>(-a - first);
      tables.g[at] = g;
      tables.c[at] = c;
      tables.s[at] = -s;
    }
  }
}

// Inclusive range of offsets k; empty when first > last.
struct KRange {
  std::int64_t first;
  std::int64_t last;
  std::int64_t size() const { return last >= first ? last - first + 1 : 0; }
};

KRange intersect(KRange a, KRange b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }

// Above this the samples laid out for the lanes would take too much memory
// (only a long recording with a huge sample rate gets there): such input is
// analysed column by column instead.
constexpr std::int64_t max_lane_samples = std::int64_t{1} << 25;

void analyse_one_by_one(const float* samples, std::int32_t count, std::int32_t sample_rate,
                        const std::int32_t* centers, int column_count, int first_band,
                        BandMagnitudes* out) {
  BandMagnitudes all;
  for (int column = 0; column < column_count; ++column) {
    analyse_bands(samples, centers[column], count, sample_rate, all);
    std::copy(all.begin() + first_band, all.end(), out[column].begin() + first_band);
  }
}

}  // namespace

SumKernel best_sum_kernel() {
  return __builtin_cpu_supports("avx2") ? SumKernel::avx2 : SumKernel::baseline;
}

void analyse_band_columns(const float* samples, std::int32_t count, std::int32_t sample_rate,
                          const std::int32_t* centers, int column_count, int first_band,
                          BandMagnitudes* out, SumKernel kernel) {
  first_band = std::max(first_band, 0);
  if (column_count <= 0 || first_band >= BAND_COUNT) return;
  const double reach = kernel_reach_periods();
  const double sr = static_cast<double>(sample_rate);
  const auto sum = kernel == SumKernel::avx2 ? sum_lanes_avx2 : sum_lanes_baseline;

  // The longest kernel among the bands computed (lower bands are longer).
  const std::int64_t widest = kernel_half_length(reach, 1.0 / band_frequency_hz(first_band), sr);
  const int groups = (column_count + lanes - 1) / lanes;

  // Offsets where some lane of a group has a sample: outside them every
  // lane's term is +-0, which changes no sum, so they are skipped.
  std::vector<KRange> group_ranges(static_cast<std::size_t>(groups));
  std::int64_t lane_rows = 0;
  KRange all_offsets{widest, -widest};  // the hull of the groups' ranges
  for (int group = 0; group < groups; ++group) {
    const int end = std::min(column_count, (group + 1) * lanes);
    const auto [low, high] = std::minmax_element(centers + group * lanes, centers + end);
    group_ranges[group] =
        intersect({-widest, widest}, {-std::int64_t{*high}, std::int64_t{count} - 1 - *low});
    lane_rows += group_ranges[group].size();
    if (group_ranges[group].size() > 0) {
      all_offsets = {std::min(all_offsets.first, group_ranges[group].first),
                     std::max(all_offsets.last, group_ranges[group].last)};
    }
  }
  // A zero or negative rate has no finite terms or none at all: the direct
  // evaluation is as cheap.
  if (sample_rate <= 0 || lane_rows * lanes > max_lane_samples) {
    analyse_one_by_one(samples, count, sample_rate, centers, column_count, first_band, out);
    return;
  }

  // Each group's samples row by row: row r holds, per lane, the sample at
  // offset group_ranges[group].first + r from the lane's centre (0 outside
  // the stretch, and for lanes without a column).
  std::vector<std::size_t> group_start(static_cast<std::size_t>(groups) + 1, 0);
  for (int group = 0; group < groups; ++group) {
    group_start[group + 1] = group_start[group] + static_cast<std::size_t>(group_ranges[group].size()) * lanes;
  }
  std::vector<double> lane_samples(group_start[groups], 0.0);
  for (int column = 0; column < column_count; ++column) {
    const KRange range = group_ranges[column / lanes];
    double* lane = lane_samples.data() + group_start[column / lanes] + column % lanes;
    for (std::int64_t k = range.first; k <= range.last; ++k) {
      const std::int64_t j = centers[column] + k;
      if (j >= 0 && j < count) lane[(k - range.first) * lanes] = static_cast<double>(samples[j]);
    }
  }

  // One table buffer for all bands, sized for the widest.
  const auto table_size = static_cast<std::size_t>(std::max<std::int64_t>(all_offsets.size(), 1));
  BandTables tables{std::vector<double>(table_size), std::vector<double>(table_size),
                    std::vector<double>(table_size)};
  double re[lanes];
  double im[lanes];
  for (int band = first_band; band < BAND_COUNT; ++band) {
    const double period_s = 1.0 / band_frequency_hz(band);
    const std::int64_t half_length = kernel_half_length(reach, period_s, sr);
    const KRange band_offsets = intersect(all_offsets, {-half_length, half_length});
    if (band_offsets.size() > 0) {
      fill_tables(tables, band_offsets.first, band_offsets.last, period_s, sr);
    }
    const double weight = 1.0 / std::sqrt(period_s);
    for (int group = 0; group < groups; ++group) {
      const KRange range = intersect(group_ranges[group], band_offsets);
      std::fill(re, re + lanes, 0.0);
      std::fill(im, im + lanes, 0.0);
      if (range.size() > 0) {
        const std::size_t table_at = static_cast<std::size_t>(range.first - band_offsets.first);
        const double* x = lane_samples.data() + group_start[group] +
                          static_cast<std::size_t>(range.first - group_ranges[group].first) * lanes;
        sum(tables.g.data() + table_at, tables.c.data() + table_at, tables.s.data() + table_at, x,
            static_cast<int>(range.size()), re, im);
      }
      for (int lane = 0; lane < lanes && group * lanes + lane < column_count; ++lane) {
        out[group * lanes + lane][band] = weight * std::sqrt(re[lane] * re[lane] + im[lane] * im[lane]);
      }
    }
  }
}
