// Small helpers for the tests: a scratch working folder, files, signals and
// picture checks; WAV fixtures, signals and the headless picture come from
// tools/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_picture.h"
#include "signals.h"
#include "wav_bytes.h"
#include "win32.h"

// Makes a fresh folder the working directory for the lifetime of the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void write_file(const std::filesystem::path& path, const Bytes& bytes);

// What the reader gives for "a.wav" in the working directory: every frame
// of open_recording and load_samples.
struct Loaded {
  std::vector<float> samples;  // every frame, channels interleaved
  std::int64_t frame_count;
  std::int32_t sample_rate;
  std::int32_t channels;
};
Loaded load_all();

// "a.wav" in the working directory reads as a recording of no frames, and
// the sweep leaves the picture white.
void expect_empty_recording_and_white_picture();

// The samples' bytes as 32-bit float data.
Bytes floats(const std::vector<float>& samples);

// Float samples the reader must pass on unchanged, two of them outside [-1, 1].
inline const std::vector<float> four = {0.5f, -0.25f, 1.5f, -2.0f};

// The picture's background: what a cell the sweep did not draw shows.
inline constexpr COLORREF white = 0x00FFFFFF;

// An untouched picture of the client area the headless picture was made at
// (249 x 231 on Linux; under Wine the window's client area is larger).
std::vector<COLORREF> white_picture();

// White, or a colour the sweep can draw (saturation and value 0.99: one
// channel 253, one 2).
bool is_white_or_sweep_colour(COLORREF colour);

// Every pixel white or a colour the sweep can draw, and row 0 white.
bool is_defined_picture(const std::vector<COLORREF>& pixels);

// The variants a dispatch lists, by name: the portable one first, then each
// at most once, in the order of `by_speed` (every known name, slowest first).
void expect_listed_slowest_first(const std::vector<std::string>& listed,
                                 const std::vector<std::string>& by_speed);

// Whether /proc/cpuinfo lists this CPU flag. Linux lists one only where it
// lets programs use it: for AVX, where it saves the YMM registers too.
// False where there is no /proc/cpuinfo.
bool linux_lists_cpu_flag(const std::string& flag);
