// libFuzzer target: arbitrary bytes as "a.wav", through the real reader and
// the real sweep into a headless picture. AddressSanitizer catches any read
// outside the samples; the picture is checked after every input. Rates
// above 1000 Hz are folded below it: a high rate only lengthens the wavelets,
// which costs time under AddressSanitizer (half the executions at 4000 Hz)
// and is covered by unit tests.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis.h"
#include "headless_picture.h"
#include "picture.h"
#include "test_support.h"
#include "win32.h"
#include "window_size.h"

namespace {

constexpr int width = picture_width;
constexpr int height = picture_height;
constexpr int cell_width = sweep_column_pixels;
constexpr std::int32_t max_sample_rate = 1000;

// The folder every input is written to as "a.wav", in $TMPDIR or /tmp. The
// target steps into it for each input only, so that libFuzzer's relative
// paths keep working. (Rewriting a file on ext4 flushes it at every close;
// scripts/fuzz.sh points TMPDIR at a memory file system where there is one.)
const std::string& scratch_folder() {
  static const std::string folder = [] {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string name = std::string(tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp") +
                       "/tonmira-fuzz-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) std::abort();
    return name;
  }();
  return folder;
}

// Four bytes as a number, little-endian or (RIFX) big-endian.
std::uint32_t read_u32(const std::uint8_t* bytes, bool big_endian) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::uint32_t{bytes[big_endian ? 3 - i : i]} << (8 * i);
  return value;
}

std::int32_t sample_rate_of_file() {
  Recording recording = open_recording();
  const std::int32_t rate = recording.sample_rate;
  close_recording(recording);
  return rate;
}

void write_file(const std::string& bytes) {
  std::FILE* file = std::fopen("a.wav", "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    std::abort();
  }
}

// Folds a high rate below max_sample_rate where the reader took it from (the
// first place the file holds its bytes, in either byte order). False if that
// did not work.
bool fold_sample_rate(std::string& bytes) {
  const std::int32_t rate = sample_rate_of_file();
  if (rate <= max_sample_rate) return true;
  const auto folded = rate % max_sample_rate + 1;
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
    for (const bool big_endian : {false, true}) {
      const auto* at_bytes = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
      if (read_u32(at_bytes, big_endian) != static_cast<std::uint32_t>(rate)) continue;
      for (int i = 0; i < 4; ++i) {
        bytes[at + (big_endian ? 3 - i : i)] = static_cast<char>(folded >> (8 * i));
      }
      write_file(bytes);
      return sample_rate_of_file() == folded;  // those bytes may have been something else too
    }
  }
  return false;
}

// The columns a sweep at this rate draws.
int drawn_cells(std::int32_t sample_rate) {
  return sweep_column_count(2 * sweep_half_stretch(sample_rate), width);
}

// Row 0 stays white; every cell this input drew is white or a sweep colour.
// The sweep fills whole 8-pixel cells (the picture tests check that), so a
// cell's first pixel stands for it, and cells it did not draw were checked
// after the input that drew them.
void check_picture(int cells) {
  if (g_client_rect.right != width || g_client_rect.bottom != height ||
      GetPixel(g_picture_dc, width, 0) != CLR_INVALID) {
    std::fprintf(stderr, "the picture changed size\n");
    std::abort();
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < (y == 0 ? width : cells * cell_width); x += cell_width) {
      const COLORREF colour = GetPixel(g_picture_dc, x, y);
      if (!is_white_or_sweep_colour(colour) || (y == 0 && colour != white)) {
        std::fprintf(stderr, "pixel (%d, %d) has colour %06x\n", x, y, colour);
        std::abort();
      }
    }
  }
}

// Runs one input in the scratch folder; -1 keeps it out of the corpus.
int run_input(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  write_file(bytes);
  if (!fold_sample_rate(bytes)) return -1;

  // The picture is not whitened between inputs: what an earlier input drew
  // passes the same check, and whitening 57 000 instrumented pixels took
  // most of each run.
  draw_spectrogram();
  check_picture(drawn_cells(sample_rate_of_file()));
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const HWND window = make_headless_picture();
  (void)window;
  const int here = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (here < 0 || chdir(scratch_folder().c_str()) != 0) std::abort();
  const int result = run_input(data, size);
  if (fchdir(here) != 0) std::abort();
  close(here);
  return result;
}
