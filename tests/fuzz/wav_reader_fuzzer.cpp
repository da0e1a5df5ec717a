// libFuzzer target: arbitrary bytes as "a.wav", through the reader alone,
// every frame of it. Many times faster than the sweep's target, so that the
// codecs, the stream codecs' state from the data's start above all, see
// tens of millions of inputs. Checks that a stream codec's samples lie in
// [-1, 1) (16-bit values) and that a stretch from the middle holds the
// frames of the whole decoding.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis.h"

namespace {

const std::string& scratch_folder() {
  static const std::string folder = [] {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string name = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                       "/tonmira-reader-fuzz-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    return name;
  }();
  return folder;
}

bool is_stream_codec(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::gsm610:
    case SampleEncoding::g721:
    case SampleEncoding::g726:
    case SampleEncoding::g722:
    case SampleEncoding::yamaha_adpcm: return true;
    default: return false;
  }
}

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void run_input(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen("a.wav", "wb");
  if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
    std::abort();
  }
  Recording recording = open_recording();
  const std::int64_t frames = recording.frame_count;
  // An input is at most a few kilobytes; a header may claim more.
  const SampleBlock all = load_samples(recording, 0, frames);
  const auto channels = static_cast<std::size_t>(recording.channels);
  if (all.size() != static_cast<std::size_t>(frames) * channels) fail("frames missing");
  if (is_stream_codec(recording.encoding)) {
    for (const float sample : all) {
      if (!(sample >= -1.0f && sample < 1.0f)) fail("a stream codec's sample out of range");
    }
    const std::int64_t first = frames / 2;
    const SampleBlock middle = load_samples(recording, first, frames - first);
    if (!std::equal(middle.begin(), middle.end(),
                    all.begin() + static_cast<std::ptrdiff_t>(first) *
                                      static_cast<std::ptrdiff_t>(channels))) {
      fail("a stretch differs from the whole decoding");
    }
  }
  close_recording(recording);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(scratch_folder().c_str()) != 0) std::abort();
  run_input(data, size);
  if (fchdir(here) != 0) std::abort();
  close(here);
  return 0;
}
