#include "bench_support.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "signals.h"
#include "wav_bytes.h"
#include "window_size.h"

VisibleStretch visible_stretch(int sample_rate) {
  const auto half = static_cast<std::int32_t>(sample_rate * 0.02322);
  VisibleStretch stretch{
      sample_rate, noise(static_cast<std::size_t>(2 * half), 42, 0.5f), {}, 241 - picture_height};
  for (std::int32_t c = 0; c < 2 * half && c / 8 < picture_width; c += 64)
    stretch.centers.push_back(c);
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
