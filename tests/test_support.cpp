#include "test_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include "picture.h"

ScratchFolder::ScratchFolder() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tonmira-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void append_u16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void append_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void append_id(Bytes& out, const char (&id)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(id[i]));
}

void append_floats(Bytes& out, const std::vector<float>& samples) {
  for (float sample : samples) {
    std::uint32_t bits;
    std::memcpy(&bits, &sample, 4);
    append_u32(out, bits);
  }
}

void append_chunk(Bytes& out, const char (&id)[5], const Bytes& body) {
  append_id(out, id);
  append_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}

Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size) {
  Bytes body;
  append_u16(body, 3);  // IEEE float
  append_u16(body, channels);
  append_u32(body, sample_rate);
  append_u32(body, sample_rate * channels * 4);
  append_u16(body, static_cast<std::uint16_t>(channels * 4));
  append_u16(body, 32);
  body.resize(size, 0);
  return body;
}

Bytes riff_wave(const Bytes& chunks) {
  Bytes out;
  append_id(out, "RIFF");
  append_u32(out, static_cast<std::uint32_t>(4 + chunks.size()));
  append_id(out, "WAVE");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

Bytes canonical_wav(std::uint32_t sample_rate, const std::vector<float>& samples,
                    std::uint16_t channels) {
  Bytes chunks;
  append_chunk(chunks, "fmt ", float_format_body(sample_rate, channels));
  Bytes data;
  append_floats(data, samples);
  append_chunk(chunks, "data", data);
  return riff_wave(chunks);
}

HWND make_headless_picture() {
  static bool registered = false;
  static auto procedure = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
    return DefWindowProcW(window, message, w, l);
  };
  if (!registered) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = L"tonmira_scope";
    RegisterClassW(&window_class);
    registered = true;
  }
  HWND window = CreateWindowExW(0, L"tonmira_scope", L"tonmira_scope", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 265, 270, nullptr, nullptr, nullptr,
                                nullptr);
  create_picture(window);
  return window;
}

std::vector<COLORREF> read_picture() {
  std::vector<COLORREF> pixels;
  for (int y = 0; y < g_client_rect.bottom; ++y) {
    for (int x = 0; x < g_client_rect.right; ++x) pixels.push_back(GetPixel(g_picture_dc, x, y));
  }
  return pixels;
}

bool is_defined_picture(const std::vector<COLORREF>& pixels) {
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const COLORREF colour = pixels[i];
    if (colour == 0x00FFFFFF) continue;
    const unsigned channels[] = {colour & 0xFFu, (colour >> 8) & 0xFFu, (colour >> 16) & 0xFFu};
    const bool sweep_colour = (colour >> 24) == 0 &&
                              std::max({channels[0], channels[1], channels[2]}) == 253 &&
                              std::min({channels[0], channels[1], channels[2]}) == 2;
    if (!sweep_colour || i < static_cast<std::size_t>(g_client_rect.right)) return false;
  }
  return true;
}

std::vector<float> sine(double frequency_hz, double amplitude, int sample_rate, int count) {
  std::vector<float> out(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    out[static_cast<std::size_t>(i)] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * frequency_hz * i / sample_rate));
  }
  return out;
}
