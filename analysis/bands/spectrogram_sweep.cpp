// The sweep: half = trunc(sr * 0.02322) samples (1024 at 44100 Hz), and the
// W = 2 * half samples from index n/2 - half - 1 are analysed every 64
// samples. Column c becomes pixels x = c/8 .. (c+64)/8 - 1; band i is row
// 240 - i, coloured by hue 270 - 3.5 * magnitude (violet for silence).
//
// n is the recording's frame count and the analysed signal the per-frame
// mean of its channels. Frames of the stretch outside the recording are
// silence: they add nothing to a band, so only the frames the file holds are
// read and handed to the analysis, position shifted to match; nothing else
// of the file is read. Columns starting beyond the picture's right edge, and
// bands whose rows lie below its bottom, cannot be seen and are not analysed.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "analysis.h"
#include "band_columns.h"
#include "colour.h"
#include "picture.h"

namespace {

constexpr double silent_hue_deg = 270.0;
constexpr double hue_deg_per_magnitude = 3.5;
constexpr double saturation = 0.99;
constexpr double value = 0.99;

}  // namespace

void draw_spectrogram() {
  Recording recording = open_recording();
  // Garbage drawn as if it were sound would lie: an encoding the reader
  // does not decode leaves the picture white, and says why.
  if (recording.encoding == SampleEncoding::not_decoded) {
    if (recording.not_decoded_reason.empty()) {
      std::fprintf(stderr,
                   "tonmira_scope: a.wav: format tag 0x%04X is not decoded; nothing is drawn\n",
                   static_cast<unsigned>(recording.format_tag));
    } else {
      std::fprintf(stderr, "tonmira_scope: a.wav: format tag 0x%04X is not decoded: %s; nothing is drawn\n",
                   static_cast<unsigned>(recording.format_tag),
                   recording.not_decoded_reason.c_str());
    }
    close_recording(recording);
    return;
  }
  const std::int32_t sample_rate = recording.sample_rate;
  const std::int32_t half = sweep_half_stretch(sample_rate);
  const std::int32_t stretch_length = 2 * half;
  if (stretch_length <= 0) {
    close_recording(recording);
    return;
  }

  // The stretch is frames [start, start + W) of the recording; [held_first,
  // held_end) is the part of it the recording holds.
  const std::int64_t start = recording.frame_count / 2 - half - 1;
  const std::int64_t held_first = std::max<std::int64_t>(start, 0);
  const std::int64_t held_end =
      std::min<std::int64_t>(start + stretch_length, recording.frame_count);
  const std::vector<float> held =
      load_mono_frames(recording, held_first, std::max<std::int64_t>(held_end - held_first, 0));
  close_recording(recording);
  // Both lie within [0, W]: the stretch starts at most half + 1 before 0.
  const auto held_length = static_cast<std::int32_t>(held.size());
  const auto held_shift = static_cast<std::int32_t>(held.empty() ? 0 : held_first - start);

  const int column_count =
      sweep_column_count(stretch_length, static_cast<std::int32_t>(g_client_rect.right));
  const int first_visible_band = sweep_first_band(static_cast<int>(g_client_rect.bottom));
  std::vector<BandMagnitudes> columns(static_cast<std::size_t>(column_count));
  analyse_band_columns({.samples = held.data(),
                        .count = held_length,
                        .sample_rate = sample_rate,
                        .first_center = -held_shift,
                        .column_step = sweep_column_samples,
                        .column_count = column_count,
                        .first_band = first_visible_band},
                       columns.data());

  for (std::size_t column = 0; column < columns.size(); ++column) {
    const std::int32_t x1 = static_cast<std::int32_t>(column) * sweep_column_pixels;
    const std::int32_t x2 = x1 + sweep_column_pixels;
    for (int band = first_visible_band; band < BAND_COUNT; ++band) {
      const double magnitude = columns[column][band];
      set_pen_colour(
          hsv_to_rgb(silent_hue_deg - hue_deg_per_magnitude * magnitude, saturation, value));
      draw_row_segment(x1, BAND_COUNT - band, x2);
    }
  }
}
