// Reads "a.wav" into a SampleBlock: data size / 4 floats from where the
// header says the samples start.
//
// Limits: a data size beyond the file leaves the missing samples zero
// without touching their memory (calloc of a large block maps zero pages
// lazily); memory that cannot be had gives an empty recording.
#include <cstdlib>
#include <cstring>

#include "analysis.h"
#include "wav_header.h"
#include "win32.h"

namespace {

constexpr std::uint32_t bytes_per_sample = 4;

}  // namespace

SampleBlock load_samples() {
  HANDLE file =
      CreateFileW(L"a.wav", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const WavHeader header = read_wav_header(file);

  // count = data size / 4, and only count * 4 bytes are read: the 1 to 3
  // trailing bytes of an odd data size never reach the array.
  std::uint32_t count = header.data_size / bytes_per_sample;
  auto* samples = static_cast<float*>(std::calloc(count > 0 ? count : 1, sizeof(float)));
  if (samples == nullptr) count = 0;  // too large for this machine: an empty recording

  DWORD bytes_read = 0;
  if (count > 0) ReadFile(file, samples, count * bytes_per_sample, &bytes_read, nullptr);
  // A sample the file holds only partly is silence, like the ones it lacks.
  const std::uint32_t held = bytes_read / bytes_per_sample;
  if (bytes_read % bytes_per_sample != 0) {  // then samples is not null
    std::memset(reinterpret_cast<unsigned char*>(samples) + held * bytes_per_sample, 0,
                bytes_read % bytes_per_sample);
  }
  CloseHandle(file);

  // count <= 2^30 - 1, so both fit; the rate is stored signed, as in the file.
  return SampleBlock{samples, static_cast<std::int32_t>(count),
                     static_cast<std::int32_t>(header.sample_rate),
                     static_cast<std::int32_t>(held)};
}
