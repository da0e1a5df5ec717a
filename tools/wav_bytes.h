// WAV files built byte by byte, for fixtures, the demo and the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

void append_u16(Bytes& out, std::uint16_t value);
void append_u32(Bytes& out, std::uint32_t value);
void append_id(Bytes& out, const char (&id)[5]);
void append_floats(Bytes& out, const std::vector<float>& samples);
// id, 32-bit size and body, padded to an even length.
void append_chunk(Bytes& out, const char (&id)[5], const Bytes& body);
Bytes chunk(const char (&id)[5], const Bytes& body);

Bytes operator+(Bytes a, const Bytes& b);
// `bytes` with a little-endian 32-bit value written over offset .. offset + 3
// (a chunk's size is at offset 4 of the chunk).
Bytes with_u32_at(Bytes bytes, std::size_t offset, std::uint32_t value);
// The first `size` bytes (all of them if there are fewer).
Bytes prefix(Bytes bytes, std::size_t size);

// "fmt " body: tag, channels, rate, byte rate, block align and bits per
// sample, cut or zero-padded to `size` bytes.
Bytes format_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t sample_rate,
                  std::uint16_t bits, std::uint32_t size = 16);
// "fmt " body for 32-bit float samples; `size` is 16 (canonical) or 18.
Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size = 16);
// WAVE_FORMAT_EXTENSIBLE: 40 bytes, the sub-format's first two bytes at 24.
Bytes extensible_format_body(std::uint16_t sub_format, std::uint16_t channels,
                             std::uint32_t sample_rate, std::uint16_t bits);
// RF64's "ds64" body: RIFF size, data size, sample count, empty table.
Bytes ds64_body(std::uint64_t data_size);

// A RIFF/WAVE file made of the given chunk bytes, RIFF size filled in.
Bytes riff_wave(const Bytes& chunks);

// The canonical 44-byte header followed by the samples.
Bytes canonical_wav(std::uint32_t sample_rate, const std::vector<float>& samples,
                    std::uint16_t channels = 1);
