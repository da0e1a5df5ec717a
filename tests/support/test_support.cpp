#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "analysis.h"
#include "picture.h"
#include "recording.h"

// create_directory says whether it made the folder, so a name another
// process took is simply tried again (portable, unlike mkdtemp).
ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()) {
  static std::mt19937_64 names(std::random_device{}());
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const auto candidate =
        std::filesystem::temp_directory_path() / ("tonmira-" + std::to_string(names()));
    if (std::filesystem::create_directory(candidate)) path_ = candidate;
  }
  if (path_.empty()) throw std::runtime_error("no fresh scratch folder");
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Loaded load_all() {
  Recording recording = open_recording();
  Loaded loaded{load_samples(recording, 0, recording.frame_count), recording.frame_count,
                recording.sample_rate, recording.channels};
  close_recording(recording);
  return loaded;
}

void expect_empty_recording_and_white_picture() {
  const Loaded got = load_all();
  EXPECT_EQ(got.frame_count, 0);
  EXPECT_TRUE(got.samples.empty());
  make_headless_picture();
  draw_spectrogram();
  EXPECT_EQ(read_picture(), white_picture());
}

Bytes floats(const std::vector<float>& samples) {
  Bytes out;
  append_floats(out, samples);
  return out;
}

bool linux_lists_cpu_flag(const std::string& flag) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    std::istringstream words(line.substr(line.find(':') + 1));
    std::string word;
    while (words >> word) {
      if (word == flag) return true;
    }
    return false;
  }
  return false;
}

std::vector<COLORREF> white_picture() {
  return std::vector<COLORREF>(static_cast<std::size_t>(g_client_rect.right) *
                                   static_cast<std::size_t>(g_client_rect.bottom),
                               white);
}

bool is_white_or_sweep_colour(COLORREF colour) {
  if (colour == white) return true;
  const unsigned channels[] = {colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu};
  return (colour >> 24) == 0 && std::max({channels[0], channels[1], channels[2]}) == 253 &&
         std::min({channels[0], channels[1], channels[2]}) == 2;
}

bool is_defined_picture(const std::vector<COLORREF>& pixels) {
  const auto row_0_end = static_cast<std::size_t>(g_client_rect.right);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (!is_white_or_sweep_colour(pixels[i]) || (i < row_0_end && pixels[i] != white)) {
      return false;
    }
  }
  return true;
}

void expect_listed_slowest_first(const std::vector<std::string>& listed,
                                 const std::vector<std::string>& by_speed) {
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(listed.front(), "portable");
  auto previous = by_speed.begin();
  for (std::size_t i = 1; i < listed.size(); ++i) {
    const auto at = std::find(previous + 1, by_speed.end(), listed[i]);
    EXPECT_NE(at, by_speed.end()) << listed[i] << " is unknown, repeated or out of order";
    if (at != by_speed.end()) previous = at;
  }
}
