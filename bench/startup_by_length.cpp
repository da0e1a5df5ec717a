// Start-up against the recording's length: the time from starting the real
// program to its window showing the finished picture, and its peak resident
// memory, for a 1 s, a 10 min and a 1.5 h (about 1 GB) mono float
// recording, written whole and so in the page cache, for a 1.5 h IMA ADPCM
// recording (about 120 MB), for a sparse 10 GB RF64 one, and for a 1 s and
// a 1 h 8 kHz GSM 06.10 one (5.9 MB), whose state is decoded from the
// start up to the middle. Runs are interleaved on one private Xvfb server;
// prints medians and the ratios to the 1 s float file. Usage: startup_by_length PROGRAM
// [RUNS] [FOLDER]
//   FOLDER (default /tmp) must have room for about 1.3 GB.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "program_start.h"
#include "signals.h"
#include "wav_bytes.h"
#include "window_size.h"

namespace {

using namespace std::chrono_literals;
constexpr int rate = 44100;

struct Case {
  const char* name;
  std::filesystem::path folder;
  Pixels expected;
  std::vector<double> ms;
  std::vector<double> peak_kib;
};

Bytes noise_bytes(std::size_t count) {
  Bytes out;
  append_floats(out, noise(count, 42, 0.5f));
  return out;
}

void write_at(std::ofstream& file, std::uint64_t offset, const Bytes& bytes) {
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A canonical mono float file of `frames` frames: one second of noise repeated.
void write_canonical(const std::filesystem::path& path, std::uint64_t frames) {
  const Bytes second = noise_bytes(rate);
  std::ofstream file(path, std::ios::binary);
  write_at(
      file, 0,
      prefix(with_u32_at(canonical_wav(rate, {}), 40, static_cast<std::uint32_t>(frames * 4)), 44));
  for (std::uint64_t done = 0; done < frames; done += rate) {
    const std::uint64_t part = std::min<std::uint64_t>(rate, frames - done);
    file.write(reinterpret_cast<const char*>(second.data()),
               static_cast<std::streamsize>(part * 4));
  }
}

// A mono IMA ADPCM file of about `frames` frames (whole blocks of 1024
// bytes, 2041 frames each): one second's worth of blocks of varied nibbles,
// repeated, each block starting from a valid header.
void write_ima_adpcm(const std::filesystem::path& path, std::uint64_t frames) {
  constexpr std::uint16_t block_align = 1024;
  constexpr std::uint64_t frames_per_block = 2041;
  const std::uint64_t blocks = frames / frames_per_block;
  const std::uint64_t blocks_per_second = rate / frames_per_block + 1;
  Bytes second;
  unsigned state = 42;
  for (std::uint64_t block = 0; block < blocks_per_second; ++block) {
    for (int at = 0; at < block_align; ++at) {
      state = state * 1103515245u + 12345u;
      second.push_back(static_cast<unsigned char>(state >> 16));
    }
    second[block * block_align + 2] = 40;  // step index
    second[block * block_align + 3] = 0;
  }
  std::ofstream file(path, std::ios::binary);
  write_at(file, 0,
           riff_wave(chunk("fmt ", ima_adpcm_format_body(1, rate, block_align, frames_per_block)) +
                     with_u32_at(chunk("data", {}), 4,
                                 static_cast<std::uint32_t>(blocks * block_align))));
  for (std::uint64_t done = 0; done < blocks; done += blocks_per_second) {
    const std::uint64_t part = std::min(blocks_per_second, blocks - done);
    file.write(reinterpret_cast<const char*>(second.data()),
               static_cast<std::streamsize>(part * block_align));
  }
}

// A GSM 06.10 file (Microsoft's 65-byte blocks of 320 frames) of `seconds`
// seconds at 8 kHz: one second of varied codes, repeated. Its state runs
// from the first block, so the reader decodes up to the middle.
void write_gsm(const std::filesystem::path& path, std::uint64_t seconds) {
  constexpr std::uint16_t block_align = 65;
  constexpr std::uint64_t blocks_per_second = 25;  // 8000 / 320
  Bytes second;
  unsigned state = 42;
  for (std::uint64_t at = 0; at < blocks_per_second * block_align; ++at) {
    state = state * 1103515245u + 12345u;
    second.push_back(static_cast<unsigned char>(state >> 16));
  }
  std::ofstream file(path, std::ios::binary);
  write_at(file, 0,
           riff_wave(chunk("fmt ", codec_format_body(0x31, 1, 8000, block_align, 0,
                                                     {2, 0, 0x40, 0x01})) +
                     with_u32_at(chunk("data", {}), 4,
                                 static_cast<std::uint32_t>(seconds * second.size()))));
  for (std::uint64_t done = 0; done < seconds; ++done) {
    file.write(reinterpret_cast<const char*>(second.data()),
               static_cast<std::streamsize>(second.size()));
  }
}

// An RF64 file of `frames` frames that holds only one second of noise at its
// middle; the rest is a hole in the file.
void write_sparse_rf64(const std::filesystem::path& path, std::uint64_t frames) {
  const Bytes head =
      riff_wave(chunk("ds64", ds64_body(frames * 4)) + chunk("fmt ", float_format_body(rate, 1)) +
                with_u32_at(chunk("data", {}), 4, 0xFFFFFFFF));
  {
    std::ofstream file(path, std::ios::binary);
    write_at(file, 0, head);
    write_at(file, head.size() + (frames / 2 - rate / 2) * 4, noise_bytes(rate));
  }
  std::filesystem::resize_file(path, head.size() + frames * 4);
}

std::filesystem::path make_folder(const std::filesystem::path& parent) {
  std::string folder = (parent / "tonmira-length-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return {};
  return folder;
}

long peak_resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// One start: milliseconds to the expected picture and the peak memory then.
bool measure(const BenchServer& server, const std::string& program, Case& c) {
  long peak = -1;
  const double ms = time_to_picture(
      server,
      {program, "tonmira_scope", c.folder, &c.expected, picture_width, picture_height, 60s, 10ms},
      [&peak](pid_t child) { peak = peak_resident_kib(child); });
  c.ms.push_back(ms);
  c.peak_kib.push_back(static_cast<double>(peak));
  return ms >= 0 && peak > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [RUNS] [FOLDER]\n", argv[0]);
    return 2;
  }
  const std::string program = program_argument(argv[1]);
  const int runs = runs_argument(argc, argv, 2, 9);
  const std::filesystem::path parent = argc > 3 ? argv[3] : "/tmp";

  std::vector<Case> cases = {
      {"1 s", make_folder(parent), {}, {}, {}},
      {"10 min", make_folder(parent), {}, {}, {}},
      {"1.5 h (952 MB)", make_folder(parent), {}, {}, {}},
      {"1.5 h IMA ADPCM", make_folder(parent), {}, {}, {}},
      {"10 GB RF64, sparse", make_folder(parent), {}, {}, {}},
      {"1 s GSM 06.10", make_folder(parent), {}, {}, {}},
      {"1 h GSM 06.10", make_folder(parent), {}, {}, {}},
  };
  write_canonical(cases[0].folder / "a.wav", rate);
  write_canonical(cases[1].folder / "a.wav", std::uint64_t{rate} * 600);
  write_canonical(cases[2].folder / "a.wav", std::uint64_t{rate} * 5400);
  write_ima_adpcm(cases[3].folder / "a.wav", std::uint64_t{rate} * 5400);
  write_sparse_rf64(cases[4].folder / "a.wav", std::uint64_t{10} << 30 >> 2);
  write_gsm(cases[5].folder / "a.wav", 1);
  write_gsm(cases[6].folder / "a.wav", 3600);
  for (Case& c : cases) c.expected = headless_picture_of(c.folder);

  const BenchServer server("/tmp/tonmira-startup-xvfb.log");
  bool ok = server.display() != nullptr;
  for (int run = 0; ok && run < runs; ++run) {
    for (Case& c : cases) {
      ok = ok && measure(server, program, c);
    }
  }
  if (ok) {
    std::printf("start to first paint and peak memory, median of %d interleaved runs:\n", runs);
    const double base_ms = quantile(cases[0].ms, 0.5);
    const double base_kib = quantile(cases[0].peak_kib, 0.5);
    for (const Case& c : cases) {
      const double ms = quantile(c.ms, 0.5);
      const double kib = quantile(c.peak_kib, 0.5);
      std::printf("  %-20s %7.2f ms (%.2fx)  %7.0f KiB (%.2fx)\n", c.name, ms, ms / base_ms, kib,
                  kib / base_kib);
    }
  } else {
    std::fprintf(stderr, "a run failed (no Xvfb, or the window never showed the picture)\n");
  }
  for (const Case& c : cases) std::filesystem::remove_all(c.folder);
  return ok ? 0 : 1;
}
