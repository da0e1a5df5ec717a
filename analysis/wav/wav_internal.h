// Shared by the reader's parts only: byte order, the positioned read (in
// wav_container.cpp, beside the walk; the read loop uses it too),
// the container walk's result (wav_container.cpp) and the codecs
// (sample_codecs.cpp, with the stream codecs' rows in stream_codecs.cpp).
// The program uses recording.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder_state.h"
#include "recording.h"
#include "win32.h"

// Integers from file bytes, built with shifts, in the given byte order.
inline std::uint32_t read_uint(const unsigned char* bytes, int width, bool big_endian) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) {
    value |= std::uint32_t{bytes[big_endian ? width - 1 - i : i]} << (8 * i);
  }
  return value;
}
inline std::uint16_t read_u16(const unsigned char* bytes, bool big_endian = false) {
  return static_cast<std::uint16_t>(read_uint(bytes, 2, big_endian));
}
inline std::uint32_t read_u32(const unsigned char* bytes, bool big_endian = false) {
  return read_uint(bytes, 4, big_endian);
}
inline std::uint64_t read_u64(const unsigned char* bytes, bool big_endian = false) {
  const std::uint64_t low = read_u32(bytes + (big_endian ? 4 : 0), big_endian);
  const std::uint64_t high = read_u32(bytes + (big_endian ? 0 : 4), big_endian);
  return high << 32 | low;
}

// G.711 and every ADPCM decode to 16-bit linear values, divided by 2^15.
inline float from_16_bit(int value) { return static_cast<float>(value / 32768.0); }

// The one positioned read: up to `size` bytes at `offset` into `out`;
// returns how many the file gave (0 on any failure).
DWORD read_at(HANDLE file, std::uint64_t offset, unsigned char* out, DWORD size);

// The format chunk's body (its first max_format_body bytes) and where the
// data are, as the container walk found them.
inline constexpr std::uint32_t max_format_body = 22 + 4 * 256;  // MS ADPCM's 256 pairs
struct WavLayout {
  bool big_endian;
  std::vector<unsigned char> format;  // empty, or at least 8 bytes
  std::uint64_t data_offset;
  std::uint64_t data_size;  // announced, not yet checked against the file
};
WavLayout read_wav_layout(HANDLE file, std::uint64_t file_size);

// What the format chunk says, from however much of its body the file holds.
struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t block_align = 0;
  std::uint16_t bits_per_sample = 0;       // 0 when the body is too short to hold it
  std::int64_t samples_per_block = -1;     // ADPCM's own figure; -1 when absent
  std::vector<std::int16_t> coefficients;  // Microsoft ADPCM pairs, when the body holds them
};

// Fills the recording's tag, encoding and block layout from a format body;
// an ADPCM layout that cannot be decoded gives not_decoded.
void set_encoding(Recording& recording, const std::vector<unsigned char>& format);

// Frames held by the first `bytes` bytes of a block (bytes < block_bytes):
// those of its complete groups.
std::int64_t frames_in_partial_block(const Recording& recording, std::uint64_t bytes);

// Decodes `blocks` whole blocks (blocks * block_bytes bytes) into
// blocks * frames_per_block * channels samples. A stream codec takes its
// state from `state` and leaves it there for the blocks that follow.
void decode_blocks(const Recording& recording, const unsigned char* bytes, std::size_t blocks,
                   float* out, DecoderState& state);
