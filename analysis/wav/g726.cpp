// G.726's decoder in the fixed-point form of its computational details:
// each block below is named as G.726 names it, with its word widths.
// Values are kept as signed ints; where G.726 keeps a quantity modulo
// 2^n and a sum can leave that range, the wrap is written out.
#include "g726.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

constexpr int min_bits = 2;
constexpr int max_bits = 5;
constexpr int max_codes = 1 << max_bits;

// The per-rate tables of G.726, indexed by the quantizer's magnitude |I|.
// RECONST: log2 of the normalized quantized difference, 7 fractional bits
// (-2048 stands for minus infinity). FUNCTW: the scale factor multiplier
// W(I), 4 fractional bits. FUNCTF: F(I) of the speed control.
struct RateTable {
  int magnitudes;
  std::array<int, max_codes / 2> dqln;
  std::array<int, max_codes / 2> wi;
  std::array<int, max_codes / 2> fi;
};

constexpr std::array<RateTable, max_bits - min_bits + 1> rate_tables = {{
    // 16 kbit/s (G.726 tables for 2-bit codes)
    {2, {116, 365}, {-22, 439}, {0, 7}},
    // 24 kbit/s (3-bit codes)
    {4, {-2048, 135, 273, 373}, {-4, 30, 137, 582}, {0, 1, 2, 7}},
    // 32 kbit/s, G.721 (4-bit codes)
    {8,
     {-2048, 4, 135, 213, 273, 323, 373, 425},
     {-12, 18, 41, 64, 112, 198, 355, 1122},
     {0, 0, 0, 1, 1, 1, 3, 7}},
    // 40 kbit/s (5-bit codes)
    {16,
     {-2048, -66, 28, 104, 169, 224, 274, 318, 358, 395, 429, 459, 488, 514, 539, 566},
     {14, 14, 24, 39, 40, 41, 58, 100, 141, 179, 219, 280, 358, 440, 529, 696},
     {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 3, 4, 5, 6, 6}},
}};

// One code word's entries, its sign and magnitude resolved: a code with
// the top bit set is negative, of magnitude (2^bits - 1) - code.
struct CodeEntry {
  int dqln;
  int dqs;
  int wi;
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
    table[code] = {rate.dqln[magnitude], negative, rate.wi[magnitude], rate.fi[magnitude]};
  }
  return table;
}

constexpr std::array<CodeTable, max_bits - min_bits + 1> code_tables = {
    make_code_table(2), make_code_table(3), make_code_table(4), make_code_table(5)};

// Keeps the low 16 bits as a two's complement value.
constexpr int wrap_16(int value) { return static_cast<std::int16_t>(value); }

// FLOATA / FLOATB: a magnitude of up to 15 bits into the 11-bit format.
constexpr G726Float to_float(int negative, int magnitude) {
  const int exponent = std::bit_width(static_cast<unsigned>(magnitude));
  const int mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> exponent;
  return {negative, exponent, mantissa};
}

// FMULT: a coefficient (16-bit, Q14) times a history value, giving the
// product's magnitude to 15 bits and its sign, the result twice the
// product in the signal's units.
int fmult(int coefficient, const G726Float& value) {
  const int quarter = coefficient >> 2;  // 14 bits
  const int magnitude = quarter >= 0 ? quarter : -quarter & 8191;
  const int exponent = std::bit_width(static_cast<unsigned>(magnitude));
  const int mantissa = magnitude == 0 ? 32 : (magnitude << 6) >> exponent;
  const int product_mantissa = (mantissa * value.mantissa + 48) >> 4;
  // (mantissa << 7) shifted by exponent - 26, with exponent <= 28.
  const int product = ((product_mantissa << 9) >> (28 - (exponent + value.exponent))) & 32767;
  return (quarter < 0) != (value.negative != 0) ? -product : product;
}

}  // namespace

std::int16_t g726_decode(G726State& state, int code, int bits, G726Output output) {
  if (bits < min_bits || bits > max_bits) return 0;
  const CodeEntry& entry = code_tables[bits - min_bits][code & ((1 << bits) - 1)];

  // FMULT, ACCUM: the signal estimate se and its zeros' part sez.
  int sezi = 0;
  for (int i = 0; i < 6; ++i) sezi += fmult(state.b[i], state.dq[i]);
  sezi = wrap_16(sezi);
  const int sei = wrap_16(sezi + fmult(state.a[0], state.sr[0]) + fmult(state.a[1], state.sr[1]));
  const int sez = sezi >> 1;
  const int se = sei >> 1;

  // LIMA, MIX: the scale factor y = al * yu + (1 - al) * yl, the product
  // truncated towards zero.
  const int al = state.ap >= 256 ? 64 : state.ap >> 2;
  const int dif = state.yu - (state.yl >> 6);
  const int prod = dif >= 0 ? (dif * al) >> 6 : -((-dif * al) >> 6);
  const int y = (state.yl >> 6) + prod;

  // RECONST, ADDA, ANTILOG: the quantized difference dq, sign and magnitude.
  const int dql = entry.dqln + (y >> 2);
  int dqmag = 0;
  if (dql >= 0) {
    const int dex = dql >> 7;
    const int dqt = 128 + (dql & 127);
    dqmag = (dqt << 7) >> (14 - dex);
  }
  const int dqs = entry.dqs;
  const int dqi = dqs != 0 ? -dqmag : dqmag;

  // ADDB, ADDC: the reconstructed signal sr and the sign of p = dq + sez.
  const int sr = wrap_16(dqi + se);
  const int p = wrap_16(dqi + sez);
  const int pk0 = p < 0 ? 1 : 0;
  const int sigpk = p == 0 ? 1 : 0;

  // TRANS: a transition from a tone, |dq| > 24 * 2^yl with a tone detected.
  const int ylint = state.yl >> 15;
  const int ylfrac = (state.yl >> 10) & 31;
  const int thr2 = ylint > 9 ? 31 << 10 : (32 + ylfrac) << ylint;
  const int dqthr = (thr2 + (thr2 >> 1)) >> 1;
  const int tr = (dqmag > dqthr && state.td != 0) ? 1 : 0;

  // FUNCTW, FILTD, LIMB, FILTE: the scale factors.
  const int yut = y + (((entry.wi << 5) - y) >> 5);
  const int yup = std::clamp(yut, 544, 5120);
  const int ylp = state.yl + yup + ((-state.yl) >> 6);

  // UPA2, LIMC: a2.
  const int pks1 = pk0 ^ state.pk[0];
  const int pks2 = pk0 ^ state.pk[1];
  const int a1 = state.a[0];
  const int a2 = state.a[1];
  int uga2 = 0;
  if (sigpk == 0) {
    const int fa1 = std::clamp(a1, -8191, 8191) << 2;
    const int fa = pks1 != 0 ? fa1 : -fa1;
    uga2 = ((pks2 != 0 ? -16384 : 16384) + fa) >> 7;
  }
  const int a2t = a2 + uga2 - (a2 >> 7);
  const int a2p = std::clamp(a2t, -12288, 12288);

  // UPA1, LIMD: a1, |a1| <= 1 - 2^-4 - a2.
  const int uga1 = sigpk != 0 ? 0 : (pks1 != 0 ? -192 : 192);
  const int a1t = a1 + uga1 - (a1 >> 8);
  const int a1p = std::clamp(a1t, a2p - 15360, 15360 - a2p);

  // XOR, UPB: b1..b6; 40 kbit/s leaks less.
  const int leak_shift = bits == 5 ? 9 : 8;
  for (int i = 0; i < 6; ++i) {
    int ugb = 0;
    if (dqmag != 0) ugb = (dqs ^ state.dq[i].negative) != 0 ? -128 : 128;
    state.b[i] = tr != 0 ? 0 : wrap_16(state.b[i] + ugb - (state.b[i] >> leak_shift));
  }

  // TONE, TRIGB: the predictor is cleared on a transition.
  const int tdp = (a2p < -11776) ? 1 : 0;
  state.a[0] = tr != 0 ? 0 : a1p;
  state.a[1] = tr != 0 ? 0 : a2p;
  state.td = tr != 0 ? 0 : tdp;

  // FUNCTF, FILTA, FILTB, SUBTC, FILTC, TRIGA: the speed control.
  const int dmsp = state.dms + (((entry.fi << 9) - state.dms) >> 5);
  const int dmlp = state.dml + (((entry.fi << 11) - state.dml) >> 7);
  const int difm = std::abs((dmsp << 2) - dmlp);
  const int ax = (y >= 1536 && difm < (dmlp >> 3) && tdp == 0) ? 0 : 1;
  const int app = state.ap + (((ax << 9) - state.ap) >> 4);
  state.dms = dmsp;
  state.dml = dmlp;
  state.ap = tr != 0 ? 256 : app;
  state.yu = yup;
  state.yl = ylp;

  // DELAY, FLOATA, FLOATB: the histories.
  for (int i = 5; i > 0; --i) state.dq[i] = state.dq[i - 1];
  state.dq[0] = to_float(dqs, dqmag);
  state.sr[1] = state.sr[0];
  state.sr[0] = to_float(sr < 0 ? 1 : 0, sr < 0 ? -sr & 32767 : sr);
  state.pk[1] = state.pk[0];
  state.pk[0] = pk0;

  (void)output;
  return static_cast<std::int16_t>(std::clamp(sr * 4, -32768, 32767));
}

void g726_decode_group(G726State& state, int bits, const unsigned char* group,
                       std::int16_t* samples) {
  if (bits < min_bits || bits > max_bits) return;
  std::uint64_t word = 0;
  for (int i = 0; i < bits; ++i) word = word << 8 | group[i];
  for (int i = 0; i < 8; ++i) {
    const int code = static_cast<int>(word >> (bits * (7 - i))) & ((1 << bits) - 1);
    samples[i] = g726_decode(state, code, bits, G726Output::ffmpeg);
  }
}

void g721_decode_byte(G726State& state, unsigned char byte, std::int16_t* samples) {
  samples[0] = g726_decode(state, byte & 15, 4, G726Output::libsndfile);
  samples[1] = g726_decode(state, byte >> 4, 4, G726Output::libsndfile);
}
