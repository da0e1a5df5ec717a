// G.726 ADPCM decoding (ITU-T G.726; G.721 is its 32 kbit/s case): one
// code word of 2 to 5 bits (16, 24, 32, 40 kbit/s) gives one sample.
// Integer arithmetic only; every code sequence decodes to bounded values.
#pragma once

#include <cstdint>

// A number in the decoder's 11-bit floating format: sign, a 4-bit exponent
// (the magnitude's bit length) and a 6-bit mantissa (its top 6 bits, 32 for
// a zero magnitude), kept unpacked.
struct G726Float {
  int negative = 0;  // 0 or 1
  int exponent = 0;  // 0..15
  int mantissa = 32;  // 32..63
};

// The decoder's state, named as G.726 names it; `G726State{}` is the reset
// state of G.726 (yu 1.0625, yl at yu's value, histories of zeros).
struct G726State {
  int yu = 544;      // fast quantizer scale factor, 13 bits, 9 fractional
  int yl = 34816;    // slow quantizer scale factor, 19 bits, 15 fractional
  int dms = 0;       // short-term average of F(I), 12 bits, 9 fractional
  int dml = 0;       // long-term average of F(I), 14 bits, 11 fractional
  int ap = 0;        // speed control, 10 bits, 8 fractional
  int a[2] = {};     // pole coefficients a1, a2, Q14
  int b[6] = {};     // zero coefficients b1..b6, Q14, kept to 16 bits
  G726Float dq[6];   // quantized differences dq(k-1)..dq(k-6)
  G726Float sr[2];   // reconstructed signal sr(k-1), sr(k-2)
  int pk[2] = {};    // signs of p(k-1), p(k-2): 1 when negative
  int td = 0;        // tone detected
};

// The last stage: G.726 reconstructs a 14-bit linear signal sr(k);
// the tools widen it to 16 bits each their own way.
enum class G726Output {
  ffmpeg,      // what ffmpeg gives for its 'g726' WAV files (format tag 0x0045)
  libsndfile,  // what libsndfile gives for its G.721 WAV files (format tag 0x0040)
};

// One code word (its low `bits` bits are used) -> one 16-bit sample.
// `bits` is 2..5; any other value decodes nothing and gives 0.
std::int16_t g726_decode(G726State& state, int code, int bits, G726Output output);

// ffmpeg's packing: `bits` bytes hold 8 codes, most significant bit first.
void g726_decode_group(G726State& state, int bits, const unsigned char* group,
                       std::int16_t* samples);

// libsndfile's G.721 packing: a byte holds 2 codes, the low nibble first.
void g721_decode_byte(G726State& state, unsigned char byte, std::int16_t* samples);
