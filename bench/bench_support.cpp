#include "bench_support.h"

#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "picture.h"
#include "win32.h"

namespace {

constexpr int picture_width = 249;
constexpr int picture_height = 231;

std::vector<float> noise(std::size_t count) {
  std::mt19937 random(42);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> out(count);
  for (float& sample : out) sample = uniform(random);
  return out;
}

void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift);
}

LRESULT CALLBACK ignore_messages(HWND window, UINT message, WPARAM w, LPARAM l) {
  return DefWindowProcW(window, message, w, l);
}

}  // namespace

VisibleStretch visible_stretch(int sample_rate) {
  const auto half = static_cast<std::int32_t>(sample_rate * 0.02322);
  VisibleStretch stretch{sample_rate, noise(static_cast<std::size_t>(2 * half)), {}, 241 - picture_height};
  for (std::int32_t c = 0; c < 2 * half && c / 8 < picture_width; c += 64) stretch.centers.push_back(c);
  return stretch;
}

std::filesystem::path write_recording_folder(int sample_rate) {
  std::string folder = (std::filesystem::temp_directory_path() / "tonmira-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  const std::vector<float> samples = noise(static_cast<std::size_t>(sample_rate));
  std::string file = "RIFF";
  put_u32(file, static_cast<std::uint32_t>(36 + samples.size() * 4));
  file += "WAVEfmt ";
  put_u32(file, 16);
  put_u32(file, 3 | 1u << 16);  // IEEE float, mono
  put_u32(file, static_cast<std::uint32_t>(sample_rate));
  put_u32(file, static_cast<std::uint32_t>(sample_rate) * 4);
  put_u32(file, 4 | 32u << 16);
  file += "data";
  put_u32(file, static_cast<std::uint32_t>(samples.size() * 4));
  const std::size_t header = file.size();
  file.resize(header + samples.size() * 4);
  std::memcpy(file.data() + header, samples.data(), samples.size() * 4);
  std::ofstream(std::filesystem::path(folder) / "a.wav", std::ios::binary) << file;
  return folder;
}

void create_headless_picture() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ignore_messages;
    window_class.lpszClassName = L"tonmira_scope";
    RegisterClassW(&window_class);
    registered = true;
  }
  HWND window = CreateWindowExW(0, L"tonmira_scope", L"tonmira_scope", WS_OVERLAPPEDWINDOW,
                                CW_USEDEFAULT, CW_USEDEFAULT, 265, 270, nullptr, nullptr, nullptr,
                                nullptr);
  create_picture(window);
}
