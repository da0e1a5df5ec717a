// Why this gives the bits of analyse_bands:
// - A band's terms depend on the offset k only, so they are computed once per
//   band and shared by all columns, by the operations of the term function
//   (band_term.h) in its order, with exp and sincos taken for a batch of
//   distances in one call of the lanes (exact_math.h), which give the scalar
//   functions' bits. The envelope exp(-u^2/2) is even in k, cos is even and
//   sin odd: each distance |k| is evaluated once and mirrored, as band_term
//   does for negative k.
// - Where f(b + 48) = 2 f(b) exactly, band b + 48's term at distance d is
//   band b's at 2d, bit for bit (see is_double_of below): band b + 48 is
//   summed right after band b and copies those terms from its table.
// - Each column's sum runs over k in increasing order with the same add_term;
//   columns sit in lanes, never mixed. Samples are kept as floats and widened
//   exactly, as the direct path does.
// - Offsets where a column has no sample are visited with a sample of 0, or
//   skipped when no column of a group has one there. Such terms are +-0 (the
//   envelope and phase are finite for a positive rate) and change no sum up
//   to the sign of a zero sum, which the magnitude squares away.
//
// Layout: the columns share one copy of the stretch laid out for the lanes:
// row r holds samples r, r + step, r + 2 step, r + 3 step, and the quad of
// columns whose first centre is q reads row q + k at offset k. Groups of two
// quads are summed together.
//
// Bounded memory at any length: each band walks its rows in tiles of
// tile_rows; the tile's rows and terms are made when it is reached and shared
// by all groups; the sums carry from tile to tile. Groups start at different
// rows, so the offsets of neighbouring tiles overlap by the columns' spread
// (1536 of 32768 for the sweep) and those terms are evaluated twice. When the
// whole stretch fits in one tile (every common rate), the rows are made once
// for all bands and each band's terms once, and an octave's copies find all
// their terms in the band below; in tiles they find those of its last table.
#include "band_columns.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "band_bank.h"
#include "band_term.h"
#include "lane_sums.h"

namespace {

// Inclusive range of offsets or rows; empty when first > last.
struct Range {
  std::int64_t first;
  std::int64_t last;
  std::int64_t size() const { return last >= first ? last - first + 1 : 0; }
  bool contains(Range inner) const {
    return inner.size() == 0 || (inner.first >= first && inner.last <= last);
  }
};

constexpr Range empty_range{0, -1};

Range intersect(Range a, Range b) { return {std::max(a.first, b.first), std::min(a.last, b.last)}; }
Range hull(Range a, Range b) {
  if (a.size() == 0) return b;
  if (b.size() == 0) return a;
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// The parts of `whole` before and after `part` (a sub-range of it, or empty).
std::array<Range, 2> outside(Range whole, Range part) {
  if (part.size() == 0) return {whole, empty_range};
  return {Range{whole.first, part.first - 1}, Range{part.last + 1, whole.last}};
}

// The distances |k| of the offsets in `offsets`: a range too.
Range distances_of(Range offsets) {
  if (offsets.size() == 0) return empty_range;
  if (offsets.first >= 0) return offsets;
  if (offsets.last <= 0) return {-offsets.last, -offsets.first};
  return {0, std::max(-offsets.first, offsets.last)};
}

// Distances whose terms are made in one call of the exp and sincos lanes.
constexpr int batch_size = 128;

// Where consecutive terms go: element i is the term at distance first + i.
struct TermRun {
  double* envelope;
  double* cos_phase;
  double* sin_phase;
  TermRun from(std::int64_t i) const { return {envelope + i, cos_phase + i, sin_phase + i}; }
};

// The terms at distances first .. first + count - 1, by band_term.h's
// functions, with exp and sincos a batch at a time.
void evaluate_terms(std::int64_t first, std::int64_t count, double sample_rate, double period_s,
                    const ExactMathVariant& maths, TermRun out) {
  std::array<double, batch_size> exponent;
  std::array<double, batch_size> phase;
  std::array<double, batch_size> exp_value{};
  for (std::int64_t done = 0; done < count; done += batch_size) {
    const int size = static_cast<int>(std::min<std::int64_t>(batch_size, count - done));
    // Whole batches, so that the compiler may take several lanes at once;
    // distances below 2^53 are exact as doubles, so base + i is the
    // distance converted.
    const auto base = static_cast<double>(first + done);
    for (int i = 0; i < batch_size; ++i) {
      const double u = offset_in_periods(base + static_cast<double>(i), sample_rate, period_s);
      exponent[static_cast<std::size_t>(i)] = envelope_exponent(u);
      phase[static_cast<std::size_t>(i)] = term_phase(u);
    }
    maths.exp(exponent.data(), exp_value.data(), size);
    for (int i = 0; i < batch_size; ++i) {
      exp_value[static_cast<std::size_t>(i)] =
          envelope_from(exp_value[static_cast<std::size_t>(i)]);
    }
    const TermRun batch = out.from(done);
    std::copy_n(exp_value.data(), size, batch.envelope);
    maths.sincos(phase.data(), batch.sin_phase, batch.cos_phase, size);
  }
}

// One band's terms at offsets `range`, stored from index 0.
struct TermTable {
  Range range = empty_range;
  std::vector<double> envelope;
  std::vector<double> cos_phase;
  std::vector<double> sin_phase;

  TermRun at(std::int64_t k) {
    const auto i = static_cast<std::size_t>(k - range.first);
    return {envelope.data() + i, cos_phase.data() + i, sin_phase.data() + i};
  }

  // Each distance is made once, or copied from the band an octave below
  // (`octave_below`, where that table holds twice the distance): in place at
  // +d where that offset is in the range, and mirrored from there to -d.
  void fill(Range offsets, double sample_rate, double period_s, const ExactMathVariant& maths,
            const TermTable* octave_below) {
    range = offsets;
    const auto size = static_cast<std::size_t>(offsets.size());
    if (envelope.size() < size) {
      envelope.resize(size);
      cos_phase.resize(size);
      sin_phase.resize(size);
    }
    constexpr std::int64_t no_end = std::numeric_limits<std::int64_t>::max();
    const Range positive = intersect(offsets, {0, no_end});
    const Range negative = intersect({-offsets.last, -offsets.first}, {1, no_end});
    const Range both = intersect(positive, negative);
    if (positive.size() > 0) {
      make(positive, at(positive.first), sample_rate, period_s, maths, octave_below);
    }
    if (both.size() > 0) mirror(at(both.first), both.size(), at(-both.first));
    // Distances only -d of which is in the range: made aside, a batch at a time.
    std::array<double, 3 * batch_size> aside;
    const TermRun batch{aside.data(), aside.data() + batch_size, aside.data() + 2 * batch_size};
    for (const Range only : outside(negative, both)) {
      for (std::int64_t first = only.first; first <= only.last; first += batch_size) {
        const Range part{first, std::min(first + batch_size - 1, only.last)};
        make(part, batch, sample_rate, period_s, maths, octave_below);
        mirror(batch, part.size(), at(-first));
      }
    }
  }

  // The terms at `distances` into `out`: copied where the octave below holds
  // twice the distance, evaluated elsewhere.
  static void make(Range distances, TermRun out, double sample_rate, double period_s,
                   const ExactMathVariant& maths, const TermTable* octave_below) {
    Range copied = empty_range;
    if (octave_below != nullptr && octave_below->range.size() > 0) {
      const Range held = distances_of(octave_below->range);
      copied = intersect(distances, {(held.first + 1) / 2, held.last / 2});
    }
    if (copied.size() > 0) {
      octave_below->take_doubled(copied, out.from(copied.first - distances.first));
    }
    for (const Range part : outside(distances, copied)) {
      if (part.size() == 0) continue;
      evaluate_terms(part.first, part.size(), sample_rate, period_s, maths,
                     out.from(part.first - distances.first));
    }
  }

  // Terms at distances 2d for d in `distances`: each held at +2d, or at -2d
  // and mirrored back.
  void take_doubled(Range distances, TermRun out) const {
    const double* from_envelope = envelope.data();
    const double* from_cos = cos_phase.data();
    const double* from_sin = sin_phase.data();
    for (std::int64_t d = distances.first; d <= distances.last; ++d) {
      const std::int64_t k = 2 * d;
      const auto i = static_cast<std::size_t>(d - distances.first);
      const bool held_at_plus = k <= range.last;
      const auto from = static_cast<std::size_t>((held_at_plus ? k : -k) - range.first);
      out.envelope[i] = from_envelope[from];
      out.cos_phase[i] = from_cos[from];
      out.sin_phase[i] = held_at_plus ? from_sin[from] : -from_sin[from];
    }
  }

  // The terms of `count` increasing distances from `terms` to the opposite
  // offsets, which lie at decreasing addresses from `to` down.
  static void mirror(TermRun terms, std::int64_t count, TermRun to) {
    for (std::int64_t i = 0; i < count; ++i) {
      to.envelope[-i] = terms.envelope[i];
      to.cos_phase[-i] = terms.cos_phase[i];
      to.sin_phase[-i] = -terms.sin_phase[i];
    }
  }
};

// Rows `range` of the stretch laid out for the lanes, 0 outside the stretch.
struct RowTile {
  Range range = empty_range;
  std::vector<float> values;

  void make(Range rows, const float* samples, std::int64_t count, std::int64_t step) {
    range = rows;
    values.assign(static_cast<std::size_t>(rows.size()) * quad_lanes, 0.0f);
    for (int lane = 0; lane < quad_lanes; ++lane) {
      // Rows whose sample for this lane lies inside the stretch.
      const Range held = intersect(rows, {-step * lane, count - 1 - step * lane});
      for (std::int64_t row = held.first; row <= held.last; ++row) {
        values[static_cast<std::size_t>(row - rows.first) * quad_lanes + lane] =
            samples[row + step * lane];
      }
    }
  }

  const float* at(std::int64_t row) const {
    return values.data() + static_cast<std::size_t>(row - range.first) * quad_lanes;
  }
};

// Eight columns summed together: two quads whose first centres are
// low_quad and high_quad.
struct Group {
  std::int64_t low_quad;
  std::int64_t high_quad;
  std::int64_t base;  // the lower of the two: its row at offset k is base + k
  Range offsets;      // where at least one of the group's columns has a sample
};

constexpr int bands_per_octave = static_cast<int>(cents_per_octave / cents_per_band);

// Octaves. Where f' = f(b + 48) is 2 f = 2 f(b) exactly, band b + 48's term
// at distance d has the bits of band b's at 2d. Each operation rounds the
// exact result to nearest (RN), and scaling by 2 commutes with RN here (no
// overflow, no subnormal), so
//   T' = RN(1 / f') = RN(1 / (2 f)) = RN(1 / f) / 2 = T / 2
//   band b at 2d:      u = RN(RN(2d / sr) / T) = RN(2 RN(d / sr) / T)
//   band b + 48 at d:  u' = RN(RN(d / sr) / T') = RN(RN(d / sr) / (T / 2))
// (2d is exact as a double): u and u' round the same real number, so they
// are the same double, and the envelope and phase are functions of u alone.
// Band b's wavelet reaches 2d: K T' = RN(K T) / 2 exactly, so with
// x = RN(RN(K T) sr), M' = trunc(x / 2) and 2 M' <= trunc(x) = M. A term is
// copied only where band b's table holds it (it may not, where the stretch
// or a tile cuts that table short) and evaluated otherwise.
bool is_double_of(double upper, double lower) {
  const double doubled = 2.0 * lower;
  return std::memcmp(&upper, &doubled, sizeof upper) == 0;
}

// The bands from first_band on, in chains an octave apart (b, b + 48,
// b + 96, ...) so that each band follows the one whose terms it may copy.
// Each band's sums are its own: the order changes no bit.
std::vector<int> octave_chains(int first_band) {
  std::vector<int> order;
  for (int start = first_band; start < std::min(first_band + bands_per_octave, BAND_COUNT);
       ++start) {
    for (int band = start; band < BAND_COUNT; band += bands_per_octave) order.push_back(band);
  }
  return order;
}

// The rate-0 path. Rate 0 has one term per band, k = 0, and its envelope
// is NaN: a missing sample must not be summed as 0. The direct analysis is
// as cheap.
void analyse_each_directly(const BandColumnsRequest& request, int first_band, BandMagnitudes* out) {
  BandMagnitudes all;
  for (int column = 0; column < request.column_count; ++column) {
    const auto center = static_cast<std::int32_t>(request.first_center +
                                                  std::int64_t{request.column_step} * column);
    analyse_bands(request.samples, center, request.count, request.sample_rate, all);
    std::copy(all.begin() + first_band, all.end(), out[column].begin() + first_band);
  }
}

// The columns in groups of eight, and the rows of the laid-out stretch that
// any of them reads.
struct GroupLayout {
  std::vector<Group> groups;
  std::int64_t quad_spread = 0;  // a group's high row - its base
  Range all_rows = empty_range;
};

// Each group reads offsets up to `widest` (the longest wavelet computed)
// where one of its columns has a sample.
GroupLayout group_columns(const BandColumnsRequest& request, std::int64_t widest) {
  const std::int64_t step = request.column_step;
  auto center = [&](std::int64_t column) { return request.first_center + step * column; };
  const int group_count = (request.column_count + group_lanes - 1) / group_lanes;
  GroupLayout layout;
  layout.groups.resize(static_cast<std::size_t>(group_count));
  layout.quad_spread = std::abs(step * quad_lanes);
  for (int g = 0; g < group_count; ++g) {
    Group& group = layout.groups[static_cast<std::size_t>(g)];
    const int first_column = g * group_lanes;
    const int last_column = std::min(request.column_count, first_column + group_lanes) - 1;
    const std::int64_t low = std::min(center(first_column), center(last_column));
    const std::int64_t high = std::max(center(first_column), center(last_column));
    group.low_quad = center(first_column);
    group.high_quad = center(first_column + quad_lanes);
    group.base = std::min(group.low_quad, group.high_quad);
    group.offsets = intersect({-widest, widest}, {-high, std::int64_t{request.count} - 1 - low});
    if (group.offsets.size() > 0) {
      layout.all_rows = hull(
          layout.all_rows,
          {group.base + group.offsets.first, group.base + layout.quad_spread + group.offsets.last});
    }
  }
  return layout;
}

// One band as its tiles need it.
struct BandTerms {
  double period_s;
  Range offsets;                  // -M .. M
  const TermTable* octave_below;  // where its terms may be copied from, or nullptr
};

// The groups' sums, one band at a time, a tile of rows at a time. The rows
// and the term tables (this band's and the one summed before) are kept from
// band to band.
class ColumnSums {
 public:
  ColumnSums(const BandColumnsRequest& request, int first_band)
      : request_(request),
        first_band_(first_band),
        tile_rows_(std::max(request.tile_rows, 1)),
        sample_rate_(static_cast<double>(request.sample_rate)),
        reach_(wavelet_reach_periods()),
        // The longest wavelet among the bands computed (lower bands are longer).
        layout_(group_columns(
            request,
            wavelet_half_length(reach_, 1.0 / band_frequency_hz(first_band), sample_rate_))),
        row_capacity_(std::min(tile_rows_ + layout_.quad_spread, layout_.all_rows.size())),
        table_capacity_(2 * tile_rows_),
        sums_(layout_.groups.size()),
        runs_(layout_.groups.size()) {}

  void sum_band(int band, double period_s) {
    // The previous band's table stays while this one fills.
    std::swap(table_, previous_);
    const int below = band - bands_per_octave;
    const bool copies =
        below >= first_band_ && is_double_of(band_frequency_hz(band), band_frequency_hz(below));
    const std::int64_t half_length = wavelet_half_length(reach_, period_s, sample_rate_);
    const BandTerms terms{period_s, {-half_length, half_length}, copies ? &previous_ : nullptr};
    const Range band_rows = base_rows_read(terms.offsets);
    std::fill(sums_.begin(), sums_.end(), GroupSums{});
    table_.range = empty_range;
    for (std::int64_t first = band_rows.first; first <= band_rows.last; first += tile_rows_) {
      const Range tile{first, std::min(first + tile_rows_ - 1, band_rows.last)};
      hold_rows(tile);
      sum_tile(tile, terms);
    }
  }

  void store_magnitudes(int band, double period_s, BandMagnitudes* out) const {
    for (int column = 0; column < request_.column_count; ++column) {
      const GroupSums& group_sums = sums_[static_cast<std::size_t>(column / group_lanes)];
      const int lane = column % group_lanes;
      out[column][band] = band_magnitude(group_sums.re[lane], group_sums.im[lane], period_s);
    }
  }

 private:
  // The base rows the groups read at `offsets`.
  Range base_rows_read(Range offsets) const {
    Range rows = empty_range;
    for (const Group& group : layout_.groups) {
      const Range read = intersect(group.offsets, offsets);
      if (read.size() > 0) rows = hull(rows, {group.base + read.first, group.base + read.last});
    }
    return rows;
  }

  // The rows that the tile's base rows reach across a group's quads.
  void hold_rows(Range tile) {
    const Range all_rows = layout_.all_rows;
    const Range needed = intersect({tile.first, tile.last + layout_.quad_spread}, all_rows);
    if (rows_.range.contains(needed)) return;
    rows_.make(row_capacity_ == all_rows.size()
                   ? all_rows
                   : Range{needed.first, std::min(needed.first + row_capacity_ - 1, all_rows.last)},
               request_.samples, request_.count, request_.column_step);
  }

  // Each group's offsets in this tile, and one table for all of them unless
  // the groups lie too far apart.
  void sum_tile(Range tile, const BandTerms& terms) {
    const std::vector<Group>& groups = layout_.groups;
    Range terms_needed = empty_range;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Group& group = groups[g];
      runs_[g] = intersect(intersect(group.offsets, terms.offsets),
                           {tile.first - group.base, tile.last - group.base});
      terms_needed = hull(terms_needed, runs_[g]);
    }
    if (terms_needed.size() <= table_capacity_ && !table_.range.contains(terms_needed)) {
      fill_table(terms_needed, terms);
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const Range run = runs_[g];
      if (run.size() == 0) continue;
      if (!table_.range.contains(run)) fill_table(run, terms);
      const auto at = static_cast<std::size_t>(run.first - table_.range.first);
      request_.sum_lanes(table_.envelope.data() + at, table_.cos_phase.data() + at,
                         table_.sin_phase.data() + at, rows_.at(groups[g].low_quad + run.first),
                         rows_.at(groups[g].high_quad + run.first), static_cast<int>(run.size()),
                         sums_[g]);
    }
  }

  void fill_table(Range offsets, const BandTerms& terms) {
    table_.fill(offsets, sample_rate_, terms.period_s, request_.maths, terms.octave_below);
  }

  const BandColumnsRequest& request_;
  const int first_band_;
  const std::int64_t tile_rows_;
  const double sample_rate_;
  const double reach_;
  const GroupLayout layout_;
  const std::int64_t row_capacity_;
  const std::int64_t table_capacity_;
  RowTile rows_;
  TermTable table_;
  TermTable previous_;  // the band summed before, an octave below within a chain
  std::vector<GroupSums> sums_;
  std::vector<Range> runs_;
};

}  // namespace

void analyse_band_columns(const BandColumnsRequest& request, BandMagnitudes* out) {
  const int first_band = std::max(request.first_band, 0);
  if (request.column_count <= 0 || first_band >= BAND_COUNT) return;
  if (request.sample_rate == 0) {
    analyse_each_directly(request, first_band, out);
    return;
  }
  ColumnSums sums(request, first_band);
  for (const int band : octave_chains(first_band)) {
    const double period_s = 1.0 / band_frequency_hz(band);
    sums.sum_band(band, period_s);
    sums.store_magnitudes(band, period_s, out);
  }
}
