// The G.722 SB-ADPCM decoder: per sub-band the inverse adaptive quantizers
// (INVQAL/INVQBL, INVQAH), the scale-factor adaptation (LOGSCL, SCALEL,
// LOGSCH, SCALEH), the pole-zero predictor (PARREC, RECONS, UPPOL1,
// UPPOL2, UPZERO, FILTEP, FILTEZ, PREDIC) and the LIMIT of the output,
// then the receive QMF.
//
// LIMIT holds only the output sub-band signals to 15 bits; inside the
// predictor the signals saturate at 16 bits, as the standard's 16-bit
// arithmetic does (FILTEP's doubling included). Decoding matches ffmpeg's
// output only so, clipped full-scale signals included.
//
// Any byte sequence decodes without overflow: DET <= 16384 (SCALEL and
// SCALEH at their nb limits), the quantizer levels are below 2^15, the pole
// coefficients are clamped by UPPOL1/UPPOL2, the zero ones decay in UPZERO
// (|b| <= 32768), and the signals are saturated to 16 bits.
#include "g722.h"

#include <algorithm>

namespace {

int saturate_16(int value) { return std::clamp(value, -32768, 32767); }

// INVQBL's levels for the 6-bit lower sub-band code (G.722's QQ6 with the
// code-to-interval and sign mapping of its 6-bit quantizer): code -> signed
// level. 63/62 and 61/60 are the innermost negative and positive levels;
// codes 0-3 are not sent by an encoder and decode as the innermost negative
// level (as ffmpeg decodes them).
constexpr std::array<int, 64> qq6 = {
    -136,   -136,   -136,   -136,   -24808, -21904, -19008, -16704, -14984, -13512, -12280,
    -11192, -10232, -9360,  -8576,  -7856,  -7192,  -6576,  -6000,  -5456,  -4944,  -4464,
    -4008,  -3576,  -3168,  -2776,  -2400,  -2032,  -1688,  -1360,  -1040,  -728,   24808,
    21904,  19008,  16704,  14984,  13512,  12280,  11192,  10232,  9360,   8576,   7856,
    7192,   6576,   6000,   5456,   4944,   4464,   4008,   3576,   3168,   2776,   2400,
    2032,   1688,   1360,   1040,   728,    432,    136,    -432,   -136};

// The 4-bit code (the 6-bit code without its two low bits) drives the
// predictor and the adaptation in every mode: INVQAL's levels (G.722's
// QQ4 with its sign mapping)...
constexpr std::array<int, 16> qq4 = {0,     -20456, -12896, -8968, -6288, -4240, -2584, -1200,
                                     20456, 12896,  8968,   6288,  4240,  2584,  1200,  0};
// ...and LOGSCL's multipliers (G.722's WL, through its RIL -> IL4
// magnitude mapping).
constexpr std::array<int, 16> wl = {-60,  3042, 1198, 538, 334, 172, 58,  -30,
                                    3042, 1198, 538,  334, 172, 58,  -30, -60};

// Higher sub-band: INVQAH's levels (G.722's QQ2 with its sign mapping)
// and LOGSCH's multipliers (WH, through the IH -> IH2 mapping).
constexpr std::array<int, 4> qq2 = {-7408, -1616, 7408, 1616};
constexpr std::array<int, 4> wh = {798, -214, 798, -214};

// ILB, the antilog table of SCALEL/SCALEH: round(2048 * 2^(i/32)).
constexpr std::array<int, 32> ilb = {
    2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543,
    2599, 2656, 2714, 2774, 2834, 2896, 2960, 3025, 3091, 3158, 3228,
    3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008};

// The receive QMF's 24 coefficients h0..h23 (G.722's QMF table), split:
// the even ones weigh XD, the odd ones XS, newest first. Zeros pad each half to 16 taps, a
// whole number of vector lanes, so the sums vectorise without a remainder.
constexpr std::array<std::int16_t, G722State::qmf_padded_taps> qmf_even = {
    3, -11, 12, 32, -210, 951, 3876, -805, 362, -156, 53, -11, 0, 0, 0, 0};
constexpr std::array<std::int16_t, G722State::qmf_padded_taps> qmf_odd = {
    -11, 53, -156, 362, -805, 3876, 951, -210, 32, 12, -11, 3, 0, 0, 0, 0};

constexpr int lower_nb_limit = 18432;   // LOGSCL's upper limit
constexpr int higher_nb_limit = 22528;  // LOGSCH's upper limit
constexpr int output_limit = 16384;     // LIMIT: 15-bit reconstructed sub-band signals

// SCALEL / SCALEH for every nb >> 6 up to the limit: det = 4 * ILB[nb/64 mod
// 32] shifted by nb/2048 - shift, i.e. 4 * 2^(nb/2048) / 2^shift in steps of
// 2^(1/32). SCALEL's shift is 8, SCALEH's 10.
template <int nb_limit, int shift>
constexpr std::array<int, nb_limit / 64 + 1> det_table() {
  std::array<int, nb_limit / 64 + 1> det{};
  for (int i = 0; i <= nb_limit / 64; ++i) {
    const int octave = (i >> 5) - shift;  // -10..1
    det[i] = (octave < 0 ? ilb[i & 31] >> -octave : ilb[i & 31] << octave) << 2;
  }
  return det;
}
constexpr auto lower_det = det_table<lower_nb_limit, 8>();
constexpr auto higher_det = det_table<higher_nb_limit, 10>();

// LOGSCL / LOGSCH then SCALEL / SCALEH: nb leaks by 127/128 and moves by w.
template <int nb_limit, std::size_t entries>
void adapt_scale(G722Band& band, int w, const std::array<int, entries>& det) {
  band.nb = std::clamp(((band.nb * 127) >> 7) + w, 0, nb_limit);
  band.det = det[static_cast<std::size_t>(band.nb >> 6)];  // nb <= nb_limit: within the table
}

// The standard's sign tests, without branches (the signs of decoded audio
// are unpredictable): all ones when a and b differ in sign, else zero. Zero
// counts as positive.
int sign_differs(int a, int b) { return (a ^ b) >> 31; }

// PARREC, RECONS, UPPOL2, UPPOL1, UPZERO, the delays, FILTEP, FILTEZ and
// PREDIC, for the quantized difference dt just decoded. One instance per
// sub-band (told apart by their nb limits), each called from one place, so
// the compiler may inline each into the decoding loop, where the two bands'
// independent work interleaves.
template <int nb_limit>
inline void adapt_predictor(G722Band& band, int dt) {
  const int p = saturate_16(dt + band.sz);      // PARREC
  const int r = saturate_16(band.s + dt);       // RECONS
  const int differs_1 = sign_differs(p, band.p1);
  const int differs_2 = sign_differs(p, band.p2);

  // UPPOL2: a2 leaks by 127/128 and follows the signs of p, p1 and p2:
  // wd2 = -4 * a1 (in 16 bits) when p and p1 agree, else 4 * a1.
  const int wd1 = saturate_16(band.a1 * 4);
  const int wd2 = std::min((wd1 ^ ~differs_1) - ~differs_1, 32767);
  const int wd3 = 128 - (differs_2 & 256);  // +-128
  const int a2 = std::clamp((wd2 >> 7) + wd3 + ((band.a2 * 32512) >> 15), -12288, 12288);
  // UPPOL1: a1 leaks by 255/256, moves +-192 with the signs of p and p1,
  // and keeps |a1| <= 15360 - a2 for stability.
  const int a1_limit = 15360 - a2;
  const int a1 = std::clamp(192 - (differs_1 & 384) + ((band.a1 * 32640) >> 15), -a1_limit,
                            a1_limit);

  // UPZERO: each b leaks by 255/256 and moves 128 toward agreement of the
  // signs of dt and its d (not at all when dt is 0); the delays; FILTEZ.
  const int step = dt == 0 ? 0 : 128;
  int sz = 0;
  for (int i = 5; i > 0; --i) {
    band.b[i] = step - (sign_differs(band.d[i], dt) & 2 * step) + ((band.b[i] * 32640) >> 15);
    band.d[i] = band.d[i - 1];
    sz += (band.b[i] * (band.d[i] * 2)) >> 15;
  }
  band.b[0] = step - (sign_differs(band.d[0], dt) & 2 * step) + ((band.b[0] * 32640) >> 15);
  band.d[0] = dt;
  sz += (band.b[0] * (dt * 2)) >> 15;
  band.p2 = band.p1;
  band.p1 = p;
  band.r2 = band.r1;
  band.r1 = r;
  band.a1 = a1;
  band.a2 = a2;

  // FILTEP and PREDIC. FILTEP doubles the delayed signals in 16 bits,
  // saturating (the decoded output matches this only so); |d| <= 10228
  // needs no such care in FILTEZ.
  band.sz = saturate_16(sz);
  const int sp = ((band.a1 * saturate_16(band.r1 * 2)) >> 15) +
                 ((band.a2 * saturate_16(band.r2 * 2)) >> 15);
  band.s = saturate_16(sp + band.sz);
}

// One sub-band sample: the output-side difference d (to reconstruct), the
// adaptation-side dt, and the multipliers w for the scale factor.
inline int decode_lower(G722Band& band, int code) {
  const int ril = code >> 2;
  const int dlt = (band.det * qq4[ril]) >> 15;  // INVQAL
  const int dl = (band.det * qq6[code]) >> 15;  // INVQBL
  const int rl = std::clamp(band.s + dl, -output_limit, output_limit - 1);
  adapt_scale<lower_nb_limit>(band, wl[ril], lower_det);
  adapt_predictor<lower_nb_limit>(band, dlt);
  return rl;
}

inline int decode_higher(G722Band& band, int code) {
  const int dh = (band.det * qq2[code]) >> 15;  // INVQAH
  const int rh = std::clamp(band.s + dh, -output_limit, output_limit - 1);
  adapt_scale<higher_nb_limit>(band, wh[code], higher_det);
  adapt_predictor<higher_nb_limit>(band, dh);
  return rh;
}

inline void decode_pair(G722State& state, unsigned char code, std::int16_t* samples) {
  const int rl = decode_lower(state.lower, code & 0x3F);
  const int rh = decode_higher(state.higher, code >> 6);

  // Receive QMF: XD and XS enter the delay line, each output sample is one
  // 12-tap half of the 24-tap filter.
  const int at = state.qmf_at == 0 ? G722State::qmf_taps - 1 : state.qmf_at - 1;
  state.qmf_at = at;
  // rl and rh lie in -16384..16383, so their sum and difference fit 16 bits.
  state.xd[at] = state.xd[at + G722State::qmf_taps] = static_cast<std::int16_t>(rl - rh);
  state.xs[at] = state.xs[at + G722State::qmf_taps] = static_cast<std::int16_t>(rl + rh);
  int xout1 = 0;
  int xout2 = 0;
  for (int i = 0; i < G722State::qmf_padded_taps; ++i) {
    xout1 += state.xd[at + i] * qmf_even[i];
    xout2 += state.xs[at + i] * qmf_odd[i];
  }
  samples[0] = static_cast<std::int16_t>(saturate_16(xout1 >> 11));
  samples[1] = static_cast<std::int16_t>(saturate_16(xout2 >> 11));
}

}  // namespace

void g722_decode(G722State& state, const unsigned char* bytes, std::size_t count,
                 std::int16_t* samples) {
  // A local copy, so the state can live in registers through the loop.
  G722State local = state;
  for (std::size_t i = 0; i < count; ++i) decode_pair(local, bytes[i], samples + 2 * i);
  state = local;
}

void g722_decode_byte(G722State& state, unsigned char code, std::int16_t* samples) {
  g722_decode(state, &code, 1, samples);
}
