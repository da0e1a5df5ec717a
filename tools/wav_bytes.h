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

// "fmt " body for 32-bit float samples; `size` is 16 (canonical) or 18.
Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size = 16);

// A RIFF/WAVE file made of the given chunk bytes, RIFF size filled in.
Bytes riff_wave(const Bytes& chunks);

// The canonical 44-byte header followed by the samples.
Bytes canonical_wav(std::uint32_t sample_rate, const std::vector<float>& samples,
                    std::uint16_t channels = 1);
