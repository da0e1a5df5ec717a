// Small helpers for the tests: a scratch working folder, WAV fixtures
// written byte by byte, and a headless picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "win32.h"

using Bytes = std::vector<unsigned char>;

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

void append_u16(Bytes& out, std::uint16_t value);
void append_u32(Bytes& out, std::uint32_t value);
void append_id(Bytes& out, const char (&id)[5]);
void append_floats(Bytes& out, const std::vector<float>& samples);
// id, 32-bit size and body, padded to an even length.
void append_chunk(Bytes& out, const char (&id)[5], const Bytes& body);

// "fmt " body for 32-bit float samples; `size` is 16 (canonical) or 18.
Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size = 16);

// The canonical 44-byte header followed by the samples.
Bytes canonical_wav(std::uint32_t sample_rate, const std::vector<float>& samples,
                    std::uint16_t channels = 1);

// A RIFF/WAVE file made of the given chunk bytes, RIFF size filled in.
Bytes riff_wave(const Bytes& chunks);

// A hidden 265 x 270 window and the white picture made for it.
HWND make_headless_picture();

// The picture as rows of COLORREF values, read back with GetPixel.
std::vector<COLORREF> read_picture();

// Every pixel white or a colour the sweep can draw (saturation and value
// 0.99: one channel 253, one 2), and row 0 white.
bool is_defined_picture(const std::vector<COLORREF>& pixels);

constexpr bool running_under_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
  return __has_feature(address_sanitizer);
#else
  return false;
#endif
}

std::vector<float> sine(double frequency_hz, double amplitude, int sample_rate, int count);
