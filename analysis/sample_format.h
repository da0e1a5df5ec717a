// How a WAV file stores one sample, and decoding it to a float.
#pragma once

#include <cstddef>
#include <cstdint>

enum class SampleEncoding : std::uint8_t {
  float32,    // IEEE-754 single: also every format not listed here
  float64,    // IEEE-754 double, rounded to the nearest float
  unsigned8,  // b -> (b - 128) / 128
  signed16,   // v -> v / 2^15
  signed24,   // v -> v / 2^23
  signed32,   // v -> v / 2^31
};

inline constexpr std::uint16_t format_tag_pcm = 1;
inline constexpr std::uint16_t format_tag_ieee_float = 3;
inline constexpr std::uint16_t format_tag_extensible = 0xFFFE;

// Integer PCM (tag 1) of 1..32 bits is stored in the fewest whole bytes;
// float (tag 3) of 32 or 64 bits as IEEE; anything else is read as 32-bit floats.
SampleEncoding sample_encoding(std::uint16_t format_tag, std::uint16_t bits_per_sample);

std::uint32_t bytes_per_sample(SampleEncoding encoding);

// Decodes `count` little-endian samples from `bytes` (count * bytes_per_sample
// bytes) into `out`.
void decode_samples(const unsigned char* bytes, std::size_t count, SampleEncoding encoding,
                    float* out);
