// G.726 ADPCM decoding (ITU-T G.726; G.721 is its 32 kbit/s case): one
// code word of 2 to 5 bits (16, 24, 32, 40 kbit/s) gives one sample.
// Integer arithmetic only; every code sequence decodes to bounded values.
#pragma once

#include <cstdint>

// The decoder's floating format for its histories, packed in an int:
// the int is negative for a negative value (-0 included), bits 8..12 hold
// the exponent (the magnitude's bit length, up to 15; 16 for ffmpeg's
// -32768) and bits 0..5 the mantissa (the top 6 bits of the
// magnitude, 32 for zero). G.726 resets them to 32, a positive zero.
inline constexpr int g726_exponent_shift = 8;
inline constexpr int g726_float_zero = 32;

// The decoder's state, named as G.726 names it; `G726State{}` is G.726's
// reset state (yu = yl = 1.0625, coefficients and histories zero).
struct G726State {
  int yu = 544;     // fast quantizer scale factor, 9 fractional bits
  int yl = 34816;   // slow quantizer scale factor, 15 fractional bits
  int dms = 0;      // short-term average of F(I), 9 fractional bits
  int dml = 0;      // long-term average of F(I), 11 fractional bits
  int ap = 0;       // speed control, 8 fractional bits
  int a[2] = {};    // pole coefficients a1, a2, Q14
  std::int16_t b[6] = {};  // zero coefficients b1..b6, Q14, kept modulo 2^16
  int dq[6] = {g726_float_zero, g726_float_zero, g726_float_zero,  // dq(k-1)..dq(k-6)
               g726_float_zero, g726_float_zero, g726_float_zero};
  int sr[2] = {g726_float_zero, g726_float_zero};  // sr(k-1), sr(k-2)
  int pk[2] = {};   // signs of p(k-1), p(k-2): 1 when negative
  int td = 0;       // tone detected
};

// The two tools decode G.726 differently, and each file must be decoded as
// the tool that wrote it reads it back:
// - libsndfile (its G.721 WAV files, format tag 0x0040): G.726's blocks
//   except that FMULT truncates the mantissa product (no +48); sums and the
//   signal wrap to 16 bits; output sr * 4, wrapped to 16 bits.
// - ffmpeg (its 'g726' WAV files, format tag 0x0045): G.726's blocks except
//   that MIX computes y = (yl + (yu - yl/64) * al) / 64, floored; the
//   zeros' leak is 2^-8 at 40 kbit/s too; the estimates se, sez and p are
//   not wrapped to 16 bits (sr is); FLOATB takes -32768 as 2^15; output
//   sr * 4 limited to +-65535, then wrapped to 16 bits.
enum class G726Dialect { ffmpeg, libsndfile };

// One code word (its low `bits` bits are used) -> one 16-bit sample.
// `bits` is 2..5; any other value decodes nothing and gives 0.
std::int16_t g726_decode(G726State& state, int code, int bits, G726Dialect dialect);

// ffmpeg's packing: `bits` bytes hold 8 codes, the first in the most
// significant bits of the first byte. `bits` outside 2..5 writes nothing.
void g726_decode_group(G726State& state, int bits, const unsigned char* group,
                       std::int16_t* samples);

// The end of ffmpeg's data: fewer than `bits` bytes hold the complete codes
// of a group's first bits (ffmpeg decodes every complete code, so
// floor(8 * byte_count / bits) samples). Returns how many samples it wrote
// (at most 7; 0 for byte_count <= 0); reads min(byte_count, bits - 1) bytes.
int g726_decode_partial_group(G726State& state, int bits, const unsigned char* bytes,
                               int byte_count, std::int16_t* samples);

// libsndfile's G.721 packing: a byte holds 2 codes, the low nibble first.
void g721_decode_byte(G726State& state, unsigned char byte, std::int16_t* samples);
