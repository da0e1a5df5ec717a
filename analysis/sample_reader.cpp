// Reads "a.wav": its header when opened, then only the frames asked for.
//
// Limits: the frames counted are those the data size announces and the file
// holds after the data start, whole samples and then whole frames; a partial
// sample or frame at the end is not used. Work and memory depend on the
// frames read and on at most 65536 chunk headers before the data, never on
// the recording's length or what its header claims.
#include <algorithm>
#include <cstring>

#include "analysis.h"
#include "wav_header.h"
#include "win32.h"

namespace {

// Samples decoded per read, so that the byte buffer stays small whatever
// the frame size.
constexpr std::int64_t samples_per_read = 16 * 1024;

Recording empty_recording(HANDLE file, std::int32_t sample_rate) {
  return Recording{file, sample_rate, 1, SampleEncoding::float32, 0, 0};
}

}  // namespace

Recording open_recording() {
  // Others may go on writing the file (a recording still growing): share writing.
  HANDLE file = CreateFileW(L"a.wav", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER file_size;
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileSizeEx(file, &file_size)) {
    return empty_recording(file, 0);
  }
  const auto size = static_cast<std::uint64_t>(file_size.QuadPart);
  const WavHeader header = read_wav_header(file, size);

  Recording recording = empty_recording(file, static_cast<std::int32_t>(header.sample_rate));
  recording.channels = std::max<std::int32_t>(header.channels, 1);
  recording.encoding = sample_encoding(header.format_tag, header.bits_per_sample);
  recording.data_offset = header.data_offset;
  const std::uint64_t held_bytes =
      header.data_offset < size ? std::min(header.data_size, size - header.data_offset) : 0;
  const std::uint64_t frame_bytes =
      std::uint64_t{bytes_per_sample(recording.encoding)} * recording.channels;
  // Below 2^63 / frame_bytes: the file size is a signed 64-bit number.
  recording.frame_count = static_cast<std::int64_t>(held_bytes / frame_bytes);
  return recording;
}

void close_recording(Recording& recording) {
  if (recording.file != INVALID_HANDLE_VALUE) CloseHandle(recording.file);
  recording.file = INVALID_HANDLE_VALUE;
  recording.frame_count = 0;
}

SampleBlock load_samples(const Recording& recording, std::int64_t first_frame,
                         std::int64_t frame_count) {
  const std::int64_t frames = recording.frame_count;
  const std::int64_t first = std::clamp<std::int64_t>(first_frame, 0, frames);
  const std::int64_t count = std::max<std::int64_t>(frame_count, 0);
  // first_frame + count, compared before it is added so that it cannot overflow.
  const std::int64_t end =
      first_frame > frames - count ? frames : std::max(first_frame + count, first);
  const std::uint32_t sample_bytes = bytes_per_sample(recording.encoding);
  const std::int64_t channels = recording.channels;
  SampleBlock block(static_cast<std::size_t>((end - first) * channels), 0.0f);

  std::vector<unsigned char> bytes;
  const std::int64_t frames_per_read = std::max<std::int64_t>(samples_per_read / channels, 1);
  for (std::int64_t frame = first; frame < end; frame += frames_per_read) {
    const std::int64_t samples = std::min(frames_per_read, end - frame) * channels;
    bytes.resize(static_cast<std::size_t>(samples) * sample_bytes);
    LARGE_INTEGER position;
    // Inside the data the file held when opened: below its size.
    position.QuadPart = static_cast<long long>(
        recording.data_offset + static_cast<std::uint64_t>(frame * channels) * sample_bytes);
    DWORD got = 0;
    if (!SetFilePointerEx(recording.file, position, nullptr, FILE_BEGIN) ||
        !ReadFile(recording.file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
      got = 0;
    }
    // Only whole samples decode; the rest of the block stays silent.
    decode_samples(bytes.data(), got / sample_bytes, recording.encoding,
                   block.data() + (frame - first) * channels);
  }
  return block;
}
