// Yamaha ADPCM (the Y8950 / YM2608 ADPCM-B scheme) as WAV stores it under
// tag 0x0020: 4-bit codes, two to a byte, low nibble first; in stereo each
// byte holds one frame, left in the low nibble and right in the high one.
// No block headers: each channel's predictor and step run from the first
// byte of the data to the last.
#pragma once

#include <cstddef>
#include <cstdint>

// One channel's decoder state; value-initialised = the start of a stream.
struct YamahaState {
  int predictor = 0;  // the last output sample
  int step = 127;     // the quantizer's step size, 127..24576
};

// Decodes one 4-bit code (bit 3 the sign, bits 0-2 the magnitude).
std::int16_t yamaha_decode(YamahaState& state, int nibble);

// Decodes `count` bytes: mono gives 2 * count samples, stereo `count`
// frames (2 * count interleaved samples).
void yamaha_decode_mono(YamahaState& state, const unsigned char* bytes, std::size_t count,
                        std::int16_t* samples);
void yamaha_decode_stereo(YamahaState& left, YamahaState& right, const unsigned char* bytes,
                          std::size_t count, std::int16_t* samples);
