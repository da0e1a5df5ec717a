// G.726's decoder in the fixed-point form of its computational details:
// each block below is named as G.726 names it. Values are signed ints;
// where a quantity is kept modulo 2^16 the wrap is written out. Every
// state value stays bounded (the limits are on the lines that keep them),
// so no input can overflow an int.
#include "g726.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <limits>

namespace {

constexpr int min_bits = 2;
constexpr int max_bits = 5;
constexpr int max_codes = 1 << max_bits;
constexpr int rate_count = max_bits - min_bits + 1;

// The per-rate tables of G.726's computational details, indexed by the
// quantizer's magnitude |I|: dqln (block RECONST) is the normalized
// quantizer output log2|dq| - y of the rate's quantizer table, times 128
// (-2048 stands for minus infinity); wi (block FUNCTW) is the scale factor
// multiplier W(I) of the rate's table, times 16; fi (block FUNCTF) is F(I)
// of the speed control. Every entry is confirmed by decoding bit-exactly
// with ffmpeg (all rates) and libsndfile (32 kbit/s).
struct RateTable {
  std::array<int, max_codes / 2> dqln;
  std::array<int, max_codes / 2> wi;
  std::array<int, max_codes / 2> fi;
};

constexpr std::array<RateTable, rate_count> rate_tables = {{
    // 16 kbit/s, 2-bit codes (no zero level)
    {{116, 365}, {-22, 439}, {0, 7}},
    // 24 kbit/s, 3-bit codes
    {{-2048, 135, 273, 373}, {-4, 30, 137, 582}, {0, 1, 2, 7}},
    // 32 kbit/s (G.721), 4-bit codes
    {{-2048, 4, 135, 213, 273, 323, 373, 425},
     {-12, 18, 41, 64, 112, 198, 355, 1122},
     {0, 0, 0, 1, 1, 1, 3, 7}},
    // 40 kbit/s, 5-bit codes
    {{-2048, -66, 28, 104, 169, 224, 274, 318, 358, 395, 429, 459, 488, 514, 539, 566},
     {14, 14, 24, 39, 40, 41, 58, 100, 141, 179, 219, 280, 358, 440, 529, 696},
     {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6}},
}};

// One code word's entries, sign and magnitude resolved: a code with its top
// bit set is negative, of magnitude (2^bits - 1) - code.
struct CodeEntry {
  int dqln;
  int dqs;
  int wi_scaled;  // W(I) << 5, in y's units
  int fi;
};
using CodeTable = std::array<CodeEntry, max_codes>;

constexpr CodeTable make_code_table(int bits) {
  const RateTable& rate = rate_tables[bits - min_bits];
  CodeTable table{};
  const int codes = 1 << bits;
  for (int code = 0; code < codes; ++code) {
    const int negative = code >> (bits - 1);
    const int magnitude = negative != 0 ? codes - 1 - code : code;
    table[code] = {rate.dqln[magnitude], negative, rate.wi[magnitude] * 32, rate.fi[magnitude]};
  }
  return table;
}

constexpr std::array<CodeTable, rate_count> code_tables = {
    make_code_table(2), make_code_table(3), make_code_table(4), make_code_table(5)};

constexpr int wrap_16(int value) { return static_cast<std::int16_t>(value); }

// FLOATA / FLOATB: sign and magnitude (<= 2^15) into the packed format.
inline int to_float(bool negative, int magnitude) {
  const int exponent = std::bit_width(static_cast<unsigned>(magnitude));
  const int mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> exponent;
  const int packed = exponent << g726_exponent_shift | mantissa;
  return negative ? packed | std::numeric_limits<int>::min() : packed;
}

// A coefficient in the floating format, looked up by its top 14 bits
// (two's complement, as an unsigned index): the exponent and mantissa of
// the 13-bit magnitude FMULT takes (the magnitude of -2^13 counts as 0).
constexpr int coefficient_quarters = 16384;
struct CoefficientFloats {
  std::array<std::uint8_t, coefficient_quarters> exponent;
  std::array<std::uint8_t, coefficient_quarters> mantissa;
};
constexpr CoefficientFloats make_coefficient_floats() {
  CoefficientFloats table{};
  for (int index = 0; index < coefficient_quarters; ++index) {
    const int quarter = index < coefficient_quarters / 2 ? index : index - coefficient_quarters;
    const int magnitude = (quarter < 0 ? -quarter : quarter) & 8191;
    const int exponent = std::bit_width(static_cast<unsigned>(magnitude));
    table.exponent[index] = static_cast<std::uint8_t>(exponent);
    table.mantissa[index] =
        static_cast<std::uint8_t>(magnitude == 0 ? 32 : (magnitude << 6) >> exponent);
  }
  return table;
}
constexpr CoefficientFloats coefficient_floats = make_coefficient_floats();

// FMULT: a coefficient (16 bits, Q14) times a history value. The result is
// twice the product in the signal's units, its magnitude kept to 15 bits.
// `rounding` is added to the mantissa product before its 4 low bits go.
inline int fmult(int coefficient, int value, int rounding) {
  const auto index = static_cast<std::size_t>((coefficient >> 2) & (coefficient_quarters - 1));
  const int product_mantissa =
      (coefficient_floats.mantissa[index] * (value & 63) + rounding) >> 4;  // < 2^8
  // product_mantissa * 2^(exponents - 19), floored; the exponents' sum is <= 29.
  const int exponents =
      coefficient_floats.exponent[index] + ((value >> g726_exponent_shift) & 31);
  const int product = ((product_mantissa << 12) >> (31 - exponents)) & 32767;
  const int negative = (coefficient ^ value) >> 31;  // -1 when the signs differ
  return (product ^ negative) - negative;
}

// TRANS's threshold 24 * 2^yl, yl's integer part up to 9 and its fraction
// to 5 bits.
int transition_threshold(int yl) {
  const int ylint = yl >> 15;
  const int ylfrac = (yl >> 10) & 31;
  const int thr2 = ylint > 9 ? 31 << 10 : (32 + ylfrac) << ylint;
  return (thr2 + (thr2 >> 1)) >> 1;
}

// One step; the zeros leak by 2^-leak_shift.
template <G726Dialect dialect, int leak_shift>
std::int16_t decode_step(G726State& state, const CodeEntry& entry) {
  constexpr bool ffmpeg = dialect == G726Dialect::ffmpeg;
  constexpr int rounding = ffmpeg ? 48 : 0;

  // FMULT, ACCUM: the signal estimate se and its zeros' part sez.
  const std::int16_t* const b = state.b;
  const int* const dq = state.dq;
  int sezi = fmult(b[0], dq[0], rounding) + fmult(b[1], dq[1], rounding) +
             fmult(b[2], dq[2], rounding) + fmult(b[3], dq[3], rounding) +
             fmult(b[4], dq[4], rounding) + fmult(b[5], dq[5], rounding);
  int sei = sezi + fmult(state.a[0], state.sr[0], rounding) +
            fmult(state.a[1], state.sr[1], rounding);
  if (!ffmpeg) {
    sezi = wrap_16(sezi);
    sei = wrap_16(sei);
  }
  const int sez = sezi >> 1;  // |sez|, |se| < 2^17: 8 terms of < 2^15
  const int se = sei >> 1;

  // LIMA, MIX: the scale factor y, between 544 and 5120 as yu and yl are.
  const int al = state.ap >= 256 ? 64 : state.ap >> 2;
  const int dif = state.yu - (state.yl >> 6);
  int y;
  if (ffmpeg) {
    y = (state.yl + dif * al) >> 6;
  } else {
    const int prod = dif >= 0 ? (dif * al) >> 6 : -((-dif * al) >> 6);
    y = (state.yl >> 6) + prod;
  }

  // RECONST, ADDA, ANTILOG: the quantized difference dq, sign and magnitude.
  const int dql = entry.dqln + (y >> 2);  // < 2048: 566 + 5120 / 4
  int dqmag = 0;
  if (dql >= 0) {
    const int dex = dql >> 7;  // <= 14
    const int dqt = 128 + (dql & 127);
    dqmag = (dqt << 7) >> (14 - dex);
  }
  const int dqs = entry.dqs;
  const int dqi = dqs != 0 ? -dqmag : dqmag;

  // ADDB, ADDC: the reconstructed signal sr (16 bits for both tools) and the
  // sign of p = dq + sez.
  const int sr = wrap_16(dqi + se);
  const int p = ffmpeg ? dqi + sez : wrap_16(dqi + sez);
  const int pk0 = p < 0 ? 1 : 0;
  const int sigpk = p == 0 ? 1 : 0;

  // TRANS: a transition from a tone, |dq| > 24 * 2^yl while a tone is on.
  const bool tr = state.td != 0 && dqmag > transition_threshold(state.yl);

  // FUNCTW, FILTD, LIMB, FILTE: the scale factors.
  const int yup = std::clamp(y + ((entry.wi_scaled - y) >> 5), 544, 5120);
  state.yl += yup + ((-state.yl) >> 6);  // stays within 544 and 5120, times 64
  state.yu = yup;

  // FUNCTF, FILTA, FILTB: the short and long averages of F(I).
  state.dms += ((entry.fi << 9) - state.dms) >> 5;
  state.dml += ((entry.fi << 11) - state.dml) >> 7;

  // UPA2, LIMC, TONE: a2 within +-0.75.
  const int pks1 = pk0 ^ state.pk[0];
  const int a1 = state.a[0];
  const int a2 = state.a[1];
  int uga2 = 0;
  if (sigpk == 0) {
    const int fa1 = std::clamp(a1, -8191, 8191) * 4;
    const int fa = pks1 != 0 ? fa1 : -fa1;
    uga2 = ((pk0 ^ state.pk[1]) != 0 ? -16384 + fa : 16384 + fa) >> 7;
  }
  const int a2p = std::clamp(a2 + uga2 - (a2 >> 7), -12288, 12288);
  const int tdp = a2p < -11776 ? 1 : 0;

  // SUBTC, FILTC, TRIGA: the speed control ap, within 0 and 512.
  const bool fast = y < 1536 || tdp != 0 ||
                    std::abs((state.dms << 2) - state.dml) >= (state.dml >> 3);
  state.ap += ((fast ? 512 : 0) - state.ap) >> 4;

  if (tr) {
    // TRIGA, TRIGB: a transition clears the predictor and speeds up.
    state.ap = 256;
    state.a[0] = 0;
    state.a[1] = 0;
    for (std::int16_t& b : state.b) b = 0;
    state.td = 0;
  } else {
    // UPA1, LIMD: a1 within +-(15/16 - a2).
    const int uga1 = sigpk != 0 ? 0 : (pks1 != 0 ? -192 : 192);
    state.a[0] = std::clamp(a1 + uga1 - (a1 >> 8), a2p - 15360, 15360 - a2p);
    state.a[1] = a2p;
    state.td = tdp;
    // XOR, UPB: b1..b6 gain +-2^-7 by the signs of dq(k) and dq(k-i) (no
    // gain when dq(k) is 0) and leak; kept modulo 2^16, as G.726 keeps them.
    const int gain = dqmag == 0 ? 0 : (dqs != 0 ? -128 : 128);
    const auto update = [&](int i) {
      const int differ = state.dq[i] >> 31;  // 0 or -1
      const int ugb = (gain ^ differ) - differ;
      state.b[i] = static_cast<std::int16_t>(state.b[i] + ugb - (state.b[i] >> leak_shift));
    };
    update(0), update(1), update(2), update(3), update(4), update(5);
  }

  // DELAY, FLOATA, FLOATB: the histories.
  // Copied through locals: a loop shifting in place becomes a memmove call.
  const std::array<int, 5> older = {state.dq[0], state.dq[1], state.dq[2], state.dq[3],
                                    state.dq[4]};
  for (int i = 0; i < 5; ++i) state.dq[i + 1] = older[i];
  state.dq[0] = to_float(dqs != 0, dqmag);
  state.sr[1] = state.sr[0];
  // FLOATB takes -32768 as the magnitude 0; ffmpeg takes it as 2^15.
  state.sr[0] = sr < 0 ? to_float(true, ffmpeg ? -sr : -sr & 32767) : to_float(false, sr);
  state.pk[1] = state.pk[0];
  state.pk[0] = pk0;

  const int out = ffmpeg ? std::clamp(sr * 4, -65535, 65535) : sr * 4;
  return static_cast<std::int16_t>(out);
}

// Decodes `count` codes (at most 8), each below 2^bits. Every entry point
// comes through here, so that each dialect's step is written out once, in
// this loop.
template <G726Dialect dialect, int leak_shift>
void decode_codes(G726State& state, const CodeTable& table, const std::size_t* codes, int count,
                  std::int16_t* samples) {
  for (int i = 0; i < count; ++i) {
    samples[i] = decode_step<dialect, leak_shift>(state, table[codes[i]]);
  }
}

// Splits `byte_count` bytes (at most 5) into their `count` codes of `bits`
// bits, the first in the most significant bits.
void split_codes(const unsigned char* bytes, int byte_count, int bits, int count,
                 std::size_t* codes) {
  std::uint64_t word = 0;
  for (int i = 0; i < byte_count; ++i) word = word << 8 | bytes[i];
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  for (int i = 0; i < count; ++i) {
    codes[i] = static_cast<std::size_t>((word >> (8 * byte_count - bits * (i + 1))) & mask);
  }
}

}  // namespace

std::int16_t g726_decode(G726State& state, int code, int bits, G726Dialect dialect) {
  if (bits < min_bits || bits > max_bits) return 0;
  const CodeTable& table = code_tables[bits - min_bits];
  const std::size_t codes[1] = {static_cast<std::size_t>(code & ((1 << bits) - 1))};
  std::int16_t sample = 0;
  if (dialect == G726Dialect::ffmpeg) {
    decode_codes<G726Dialect::ffmpeg, 8>(state, table, codes, 1, &sample);
  } else if (bits == max_bits) {
    // G.726's leak of the zeros is 2^-9 at 40 kbit/s (ffmpeg keeps 2^-8).
    decode_codes<G726Dialect::libsndfile, 9>(state, table, codes, 1, &sample);
  } else {
    decode_codes<G726Dialect::libsndfile, 8>(state, table, codes, 1, &sample);
  }
  return sample;
}

void g726_decode_group(G726State& state, int bits, const unsigned char* group,
                       std::int16_t* samples) {
  if (bits < min_bits || bits > max_bits) return;
  std::size_t codes[8];
  split_codes(group, bits, bits, 8, codes);
  decode_codes<G726Dialect::ffmpeg, 8>(state, code_tables[bits - min_bits], codes, 8, samples);
}

int g726_decode_partial_group(G726State& state, int bits, const unsigned char* bytes,
                               int byte_count, std::int16_t* samples) {
  if (bits < min_bits || bits > max_bits || byte_count <= 0) return 0;
  const int used_bytes = std::min(byte_count, bits - 1);
  const int count = used_bytes * 8 / bits;  // < 8
  std::size_t codes[8];
  split_codes(bytes, used_bytes, bits, count, codes);
  decode_codes<G726Dialect::ffmpeg, 8>(state, code_tables[bits - min_bits], codes, count, samples);
  return count;
}

void g721_decode_byte(G726State& state, unsigned char byte, std::int16_t* samples) {
  const std::size_t codes[2] = {std::size_t{byte} & 15, std::size_t{byte} >> 4};
  decode_codes<G726Dialect::libsndfile, 8>(state, code_tables[4 - min_bits], codes, 2, samples);
}
