#include "bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "analysis.h"
#include "signals.h"
#include "wav_bytes.h"
#include "window_size.h"

VisibleStretch visible_stretch(int sample_rate) {
  const std::int32_t length = 2 * sweep_half_stretch(sample_rate);
  VisibleStretch stretch{sample_rate,
                         noise(static_cast<std::size_t>(length), 42, 0.5f),
                         {},
                         sweep_first_band(picture_height)};
  for (int column = 0; column < sweep_column_count(length, picture_width); ++column)
    stretch.centers.push_back(column * sweep_column_samples);
  return stretch;
}

std::filesystem::path write_recording_folder(int sample_rate) {
  std::string folder = (std::filesystem::temp_directory_path() / "tonmira-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  const Bytes file = canonical_wav(static_cast<std::uint32_t>(sample_rate),
                                   noise(static_cast<std::size_t>(sample_rate), 42, 0.5f));
  std::ofstream(std::filesystem::path(folder) / "a.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return folder;
}

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}
