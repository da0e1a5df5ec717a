// Reads "a.wav": its header when opened, then only the blocks that hold the
// frames asked for, decoded and, for the sweep, mixed to one value a frame.
//
// Limits: the frames counted are those of the whole blocks the data size
// announces and the file holds after the data start, plus the complete
// groups of a final partial block (a partial PCM frame holds none). Work
// and memory depend on the frames read and on at most 65536 chunk headers
// before the data, never on the recording's length or what its header
// claims; a stream codec's work (not its memory) grows with the position of
// the last frame read, as its blocks are decoded from the data's start.
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "recording.h"
#include "wav_internal.h"
#include "win32.h"

namespace {

// Blocks are read in pieces of about this many bytes (at least one block),
// so that the buffers stay small whatever the frame or block size.
constexpr std::uint64_t bytes_per_read = 16 * 1024;

Recording empty_recording(HANDLE file) {
  return Recording{file, 0, 1, 0, SampleEncoding::float32, false, 4, 4, 1, {}, 0, false, {}, 0, 0};
}

std::int64_t frames_held(const Recording& recording, std::uint64_t bytes) {
  if (recording.block_bytes == 0) return 0;
  const std::uint64_t blocks = bytes / recording.block_bytes;
  const auto per_block = static_cast<std::uint64_t>(recording.frames_per_block);
  // A file's size is below 2^63 and a block holds at most 2^17 frames: this
  // bound only guards against a size the platform reports wrongly.
  if (per_block != 0 && blocks > static_cast<std::uint64_t>(INT64_MAX / 2) / per_block) {
    return INT64_MAX / 2;
  }
  return static_cast<std::int64_t>(blocks * per_block) +
         frames_in_partial_block(recording, bytes % recording.block_bytes);
}

// The one loop that reads, decodes and mixes: frames [first, end) of the
// recording (all inside it) into `out`, channels interleaved, or with `mix`
// one mean per frame.
void read_frames(const Recording& recording, std::int64_t first, std::int64_t end, bool mix,
                 float* out) {
  if (first >= end) return;
  const std::uint64_t block_bytes = recording.block_bytes;
  const std::int64_t per_block = recording.frames_per_block;
  const auto channels = static_cast<std::size_t>(recording.channels);
  const std::int64_t blocks_per_read =
      static_cast<std::int64_t>(std::max<std::uint64_t>(bytes_per_read / block_bytes, 1));
  // A frame position maps to its block by division. A stream codec's state
  // runs from the data's start, so its blocks before the first frame asked
  // for are decoded too, through the same buffers, and then dropped.
  const std::int64_t first_block = recording.decodes_from_start ? 0 : first / per_block;
  const std::int64_t end_block = (end - 1) / per_block + 1;

  std::vector<unsigned char> bytes;
  std::vector<float> samples;
  DecoderState state;
  for (std::int64_t block = first_block; block < end_block; block += blocks_per_read) {
    const auto blocks = static_cast<std::size_t>(std::min(blocks_per_read, end_block - block));
    bytes.assign(blocks * block_bytes, 0);
    samples.resize(blocks * static_cast<std::size_t>(per_block) * channels);
    // Starts inside the data the file held when opened. Whole blocks are
    // read, so for a final partial block (a cut ADPCM file) the read runs
    // past the data, into what follows it or past the file's end (zeros):
    // harmless, as only frames below frame_count are copied out, and the
    // complete groups that hold them lie inside the data.
    const DWORD got = read_at(
        recording.file, recording.data_offset + static_cast<std::uint64_t>(block) * block_bytes,
        bytes.data(), static_cast<DWORD>(bytes.size()));
    decode_blocks(recording, bytes.data(), blocks, samples.data(), state);
    // Frames whose bytes the file no longer held are silent.
    const auto held = static_cast<std::size_t>(frames_held(recording, got));
    std::fill(
        samples.begin() + static_cast<std::ptrdiff_t>(std::min(held * channels, samples.size())),
        samples.end(), 0.0f);

    const std::int64_t piece_first = block * per_block;
    const std::int64_t from = std::max(first, piece_first);
    const std::int64_t to =
        std::min(end, piece_first + static_cast<std::int64_t>(blocks) * per_block);
    for (std::int64_t frame = from; frame < to; ++frame) {
      const float* sample =
          samples.data() + static_cast<std::size_t>(frame - piece_first) * channels;
      const auto at = static_cast<std::size_t>(frame - first);
      if (mix) {
        double sum = 0.0;
        for (std::size_t channel = 0; channel < channels; ++channel) sum += sample[channel];
        out[at] = static_cast<float>(sum / static_cast<double>(channels));
      } else {
        std::copy(sample, sample + channels, out + at * channels);
      }
    }
  }
}

// [first, end) of the frames first_frame .. first_frame + frame_count - 1
// that lie inside the recording.
std::pair<std::int64_t, std::int64_t> frames_inside(const Recording& recording,
                                                    std::int64_t first_frame,
                                                    std::int64_t frame_count) {
  const std::int64_t frames = recording.frame_count;
  const std::int64_t first = std::clamp<std::int64_t>(first_frame, 0, frames);
  const std::int64_t count = std::max<std::int64_t>(frame_count, 0);
  // first_frame + count, compared before it is added so that it cannot overflow.
  const std::int64_t end =
      first_frame > frames - count ? frames : std::max(first_frame + count, first);
  return {first, end};
}

// The floats that `frames` frames of `per_frame` values take. More than a
// vector can hold (a 32-bit target's size_t, where a wrapped product would
// allocate too little) is refused before anything is read.
std::size_t float_count(std::int64_t frames, std::int32_t per_frame) {
  const auto limit = static_cast<std::uint64_t>(std::min<std::size_t>(
      std::vector<float>().max_size(), std::numeric_limits<std::size_t>::max() / sizeof(float)));
  const auto per = static_cast<std::uint64_t>(per_frame);
  if (frames < 0 || static_cast<std::uint64_t>(frames) > limit / per) {
    throw std::length_error("more samples than this program can hold");
  }
  return static_cast<std::size_t>(static_cast<std::uint64_t>(frames) * per);
}

}  // namespace

Recording open_recording() {
  // Others may go on writing the file (a recording still growing): share writing.
  HANDLE file = CreateFileW(L"a.wav", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  LARGE_INTEGER file_size;
  Recording recording = empty_recording(file);
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileSizeEx(file, &file_size)) {
    return recording;
  }
  const auto size = static_cast<std::uint64_t>(file_size.QuadPart);
  const WavLayout layout = read_wav_layout(file, size);
  recording.big_endian = layout.big_endian;
  set_encoding(recording, layout.format);
  recording.data_offset = layout.data_offset;
  const std::uint64_t held_bytes =
      layout.data_offset < size ? std::min(layout.data_size, size - layout.data_offset) : 0;
  recording.frame_count = frames_held(recording, held_bytes);
  return recording;
}

void close_recording(Recording& recording) {
  if (recording.file != INVALID_HANDLE_VALUE) CloseHandle(recording.file);
  recording.file = INVALID_HANDLE_VALUE;
  recording.frame_count = 0;
}

SampleBlock load_samples(const Recording& recording, std::int64_t first_frame,
                         std::int64_t frame_count) {
  const auto [first, end] = frames_inside(recording, first_frame, frame_count);
  SampleBlock block(float_count(end - first, recording.channels));
  read_frames(recording, first, end, false, block.data());
  return block;
}

std::vector<float> load_mono_frames(const Recording& recording, std::int64_t first_frame,
                                    std::int64_t frame_count) {
  const auto [first, end] = frames_inside(recording, first_frame, frame_count);
  std::vector<float> mono(float_count(end - first, 1));
  read_frames(recording, first, end, true, mono.data());
  return mono;
}
