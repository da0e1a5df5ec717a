// The stream codecs' decoding speed against their peers: seconds of audio
// decoded per second of processor time. Each codec's file is written by its
// tool (one minute of a tone, a sweep and noise), its data repeated into a
// long file of MINUTES minutes and kept as a short one of one minute; a
// round decodes both with the reader (up to a stretch at the end, as the
// sweep reads one at the middle) and with the peer (the tool named, decoding to 16-bit and
// discarding it), in turn. The speed is the long file's extra audio over its
// extra processor time, so that the peer's start-up (a process, a Python)
// counts for neither side. Prints each codec's median speeds and their
// ratio. Needs sox, ffmpeg and python3-soundfile.
// Usage: codec_speed [ROUNDS] [MINUTES]   (defaults 7 and 20)
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.h"
#include "recording.h"
#include "wav_bytes.h"

namespace {

namespace fs = std::filesystem;

struct Codec {
  const char* name;
  int rate;
  int channels;
  std::string write;  // source.wav -> a.wav
  const char* peer_name;
  std::string peer;  // decodes FILE, with FILE in the command
};

const std::string ffmpeg_write = "ffmpeg -nostdin -loglevel error -y -i source.wav ";
const std::string sndfile_write =
    "/usr/bin/python3 -c \"import soundfile as sf; d, r = sf.read('source.wav', always_2d=True); "
    "sf.write('a.wav', d, r, format='WAV', subtype='";
const std::string sox_peer = "sox FILE -t s16 /dev/null";
const std::string ffmpeg_peer = "ffmpeg -nostdin -loglevel error -i FILE -f null -";
const std::string sndfile_peer =
    "/usr/bin/python3 -c \"import soundfile as sf\nfor b in sf.blocks('FILE', blocksize=65536, "
    "dtype='int16'): pass\"";

const Codec codecs[] = {
    {"GSM 06.10", 8000, 1, "sox source.wav -e gsm-full-rate a.wav", "sox", sox_peer},
    {"G.721", 8000, 1, sndfile_write + "G721_32')\"", "libsndfile", sndfile_peer},
    {"G.726 16 kbit/s", 8000, 1, ffmpeg_write + "-c:a g726 -b:a 16k a.wav", "ffmpeg", ffmpeg_peer},
    {"G.726 32 kbit/s", 8000, 1, ffmpeg_write + "-c:a g726 -b:a 32k a.wav", "ffmpeg", ffmpeg_peer},
    {"G.726 40 kbit/s", 8000, 1, ffmpeg_write + "-c:a g726 -b:a 40k a.wav", "ffmpeg", ffmpeg_peer},
    {"G.722", 16000, 1, ffmpeg_write + "-c:a g722 a.wav", "ffmpeg", ffmpeg_peer},
    {"Yamaha ADPCM, stereo", 22050, 2, ffmpeg_write + "-c:a adpcm_yamaha a.wav", "ffmpeg",
     ffmpeg_peer},
};

Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t u32_at(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// The body of the first chunk `id` of a RIFF file.
Bytes chunk_body(const Bytes& file, const char* id) {
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::uint32_t size = u32_at(file, at + 4);
    if (std::equal(id, id + 4, file.begin() + static_cast<std::ptrdiff_t>(at))) {
      const auto begin = file.begin() + static_cast<std::ptrdiff_t>(at + 8);
      return Bytes(begin, begin + std::min<std::ptrdiff_t>(size, file.end() - begin));
    }
    at += 8 + size + size % 2;
  }
  return {};
}

// A minute of the source at the codec's rate: a tone, a sweep and noise.
Bytes source_minute(int rate, int channels) {
  std::vector<float> samples;
  std::uint32_t seed = 1;
  for (int frame = 0; frame < 60 * rate; ++frame) {
    const double t = static_cast<double>(frame) / rate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) * 0.1;
    const double value = 0.4 * std::sin(2 * std::numbers::pi * 440 * t) +
                         0.3 * std::sin(2 * std::numbers::pi * (200 + 20 * t) * t) + noise;
    for (int channel = 0; channel < channels; ++channel) {
      samples.push_back(static_cast<float>(channel == 0 ? value : -value));
    }
  }
  return canonical_wav(static_cast<std::uint32_t>(rate), samples, channels);
}

// The tool's format chunk and its data repeated `times` times.
void write_repeated(const fs::path& path, const Bytes& format, const Bytes& data, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), data.begin(), data.end());
  const Bytes file = riff_wave(chunk("fmt ", format) + chunk("data", all));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

double process_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double children_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor seconds the reader takes to decode the file (a.wav in its
// folder) up to its end: a stretch of its last frames, as the sweep reads
// one, which the reader reaches by decoding every block before it.
double ours(const fs::path& folder) {
  constexpr std::int64_t stretch = 2048;
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  const double start = process_seconds();
  Recording recording = open_recording();
  const std::vector<float> frames =
      load_mono_frames(recording, recording.frame_count - stretch, stretch);
  close_recording(recording);
  const double took = process_seconds() - start;
  fs::current_path(previous);
  if (frames.empty()) {
    std::fprintf(stderr, "the reader decoded nothing in %s\n", folder.c_str());
    std::exit(1);
  }
  return took;
}

// Processor seconds of the peer's whole process tree.
double peer(std::string command, const fs::path& file) {
  command.replace(command.find("FILE"), 4, file.string());
  const double start = children_seconds();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return children_seconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  const int minutes = argc > 2 ? std::atoi(argv[2]) : 20;
  if (rounds < 1 || minutes < 2) {
    std::fprintf(stderr, "usage: %s [ROUNDS] [MINUTES >= 2]\n", argv[0]);
    return 2;
  }
  const fs::path work = fs::temp_directory_path() / "tonmira_codec_speed";
  fs::create_directories(work);
  std::printf("%-22s %-10s %14s %14s %7s\n", "codec", "peer", "ours (s/s)", "peer (s/s)",
              "ratio");
  for (const Codec& codec : codecs) {
    fs::remove_all(work / "tool");
    fs::create_directories(work / "tool");
    fs::create_directories(work / "short");
    fs::create_directories(work / "long");
    fs::current_path(work / "tool");
    const Bytes source = source_minute(codec.rate, codec.channels);
    std::ofstream("source.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(source.data()),
               static_cast<std::streamsize>(source.size()));
    if (std::system((codec.write + " >/dev/null 2>&1").c_str()) != 0) {
      std::fprintf(stderr, "failed: %s\n", codec.write.c_str());
      return 1;
    }
    const Bytes tool_file = read_bytes("a.wav");
    const Bytes format = chunk_body(tool_file, "fmt ");
    const Bytes data = chunk_body(tool_file, "data");
    fs::current_path(work);
    write_repeated(work / "short" / "a.wav", format, data, 1);
    write_repeated(work / "long" / "a.wav", format, data, minutes);
    const double extra_audio = 60.0 * (minutes - 1);
    std::vector<double> our_speed, peer_speed;
    for (int round = 0; round < rounds; ++round) {
      // Alternate which side goes first.
      for (int side = 0; side < 2; ++side) {
        if ((side + round) % 2 == 0) {
          our_speed.push_back(extra_audio / (ours(work / "long") - ours(work / "short")));
        } else {
          peer_speed.push_back(extra_audio / (peer(codec.peer, work / "long" / "a.wav") -
                                              peer(codec.peer, work / "short" / "a.wav")));
        }
      }
    }
    const double our_median = quantile(our_speed, 0.5);
    const double peer_median = quantile(peer_speed, 0.5);
    std::printf("%-22s %-10s %14.0f %14.0f %7.2f\n", codec.name, codec.peer_name, our_median,
                peer_median, our_median / peer_median);
    std::fflush(stdout);
  }
  fs::remove_all(work);
  return 0;
}
