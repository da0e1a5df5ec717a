// GSM 06.10 decoding, step by step as the fixed-point decoder names them:
// RPE decoding (APCM inverse quantization, RPE grid positioning), long term
// synthesis filtering, short term synthesis filtering (decoding of the
// coded log area ratios, their interpolation, LARp to rp, the lattice
// filter), and postprocessing (de-emphasis, upscaling, truncation).
//
// Words are 16-bit; each operation is computed in 32-bit int and brought
// back to 16 bits as 06.10's basic operations define: add and sub
// saturate, mult_r rounds. Right shifts of negative values are arithmetic
// (C++20), as 06.10's shifts are.
#include "gsm610.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int word_min = -32768;
constexpr int word_max = 32767;

// 06.10's basic operations on 16-bit words.
constexpr int saturate(int value) { return std::clamp(value, word_min, word_max); }
constexpr int add(int a, int b) { return saturate(a + b); }
constexpr int sub(int a, int b) { return saturate(a - b); }
// a * b / 2^15, rounded; only -32768 * -32768 exceeds a word (32767).
constexpr int mult_r(int a, int b) { return std::min((a * b + 16384) >> 15, word_max); }
// mult_r for a coefficient other than -32768, as every table value and
// every rp is: the rounded product is always a word.
constexpr int mult_r_by(int coefficient, int word) { return (coefficient * word + 16384) >> 15; }
constexpr int abs_word(int a) { return a == word_min ? word_max : (a < 0 ? -a : a); }

constexpr int subframes = 4;
constexpr int subframe_samples = 40;
constexpr int frame_samples = subframes * subframe_samples;
constexpr int rpe_pulses = 13;  // xMc[0..12]: one pulse every third sample from Mc
constexpr int lar_count = 8;

// The long term lag's range; a coded Nc outside it keeps the last lag.
constexpr int min_lag = 40;
constexpr int max_lag = 120;
static_assert(GsmDecoderState{}.drp.size() == max_lag);

// A frame's coded parameters, in the order and widths they are sent:
// LARc[1..8], then for each subframe Nc, bc, Mc, xmaxc and xMc[0..12].
constexpr std::array<int, lar_count> larc_bits = {6, 6, 5, 5, 4, 4, 3, 3};
constexpr int nc_bits = 7;
constexpr int bc_bits = 2;
constexpr int mc_bits = 2;
constexpr int xmaxc_bits = 6;
constexpr int xmc_bits = 3;

struct Subframe {
  int nc;     // long term lag
  int bc;     // long term gain code
  int mc;     // RPE grid position
  int xmaxc;  // block maximum code
  std::array<int, rpe_pulses> xmc;
};
struct Frame {
  std::array<int, lar_count> larc;  // as sent: LARc - MIC, never negative
  std::array<Subframe, subframes> subframe;
};

// The block's bits, least significant first from the first byte: the
// first frame takes bits 0..259, the second 260..519 (it starts in the
// middle of byte 32). Each refill reads one byte, so a block's 520 bits
// read exactly its 65 bytes.
class BitReader {
 public:
  explicit BitReader(const unsigned char* bytes) : next_(bytes) {}
  int take(int width) {  // width <= 8
    if (held_ < width) {
      bits_ |= std::uint32_t{*next_++} << held_;
      held_ += 8;
    }
    const auto value = static_cast<int>(bits_ & ((1U << width) - 1));
    bits_ >>= width;
    held_ -= width;
    return value;
  }

 private:
  const unsigned char* next_;
  std::uint32_t bits_ = 0;
  int held_ = 0;
};

Frame read_frame(BitReader& bits) {
  Frame frame{};
  for (int i = 0; i < lar_count; ++i) frame.larc[i] = bits.take(larc_bits[i]);
  for (Subframe& sub : frame.subframe) {
    sub.nc = bits.take(nc_bits);
    sub.bc = bits.take(bc_bits);
    sub.mc = bits.take(mc_bits);
    sub.xmaxc = bits.take(xmaxc_bits);
    for (int& x : sub.xmc) x = bits.take(xmc_bits);
  }
  return frame;
}

// RPE decoding. APCM inverse quantization: xmaxc splits into an exponent
// and a 3-bit mantissa (normalised; xmaxc 0 gives exp -4, mant 7), then
//   xMp[i] = (mult_r(FAC[mant], (2 xMc[i] - 7) << 12) + 2^(temp2 - 1)) >> temp2,
//   temp2 = 6 - exp in 0..10 (the rounding term is 0 when temp2 is 0).
// RPE grid positioning: erp[Mc + 3 i] = xMp[i], every other sample 0.
// FAC: 06.10's table of normalised direct mantissas, (9 + mant) / 16 in
// Q15, less one: 2048 (9 + mant) - 1.
constexpr std::array<int, 8> fac = {18431, 20479, 22527, 24575, 26623, 28671, 30719, 32767};

void rpe_decoding(const Subframe& sub, std::array<int, subframe_samples>& erp) {
  int exp = sub.xmaxc > 15 ? (sub.xmaxc >> 3) - 1 : 0;
  int mant = sub.xmaxc - (exp << 3);
  if (mant == 0) {
    exp = -4;
    mant = 7;
  } else {
    while (mant <= 7) {
      mant = mant << 1 | 1;
      --exp;
    }
    mant -= 8;
  }
  const int temp1 = fac[mant];
  const int temp2 = 6 - exp;
  const int temp3 = temp2 > 0 ? 1 << (temp2 - 1) : 0;

  erp.fill(0);
  for (int i = 0; i < rpe_pulses; ++i) {
    const int temp = (2 * sub.xmc[i] - 7) * 4096;  // (2 xMc - 7) << 12, within +-28672
    erp[sub.mc + 3 * i] = add(mult_r_by(temp1, temp), temp3) >> temp2;
  }
}

// Long term synthesis filtering: drp[k] = erp[k] + mult_r(brp, drp[k - Nr]),
// Nr = Nc when 40 <= Nc <= 120, else the last such lag (nrp).
// QLB: 06.10's table of quantization levels of the long term gain,
// brp = QLB[bc]: 0.10, 0.35, 0.65 and 1.0 in Q15.
constexpr std::array<int, 4> qlb = {3277, 11469, 21299, 32767};

void long_term_synthesis_filtering(GsmDecoderState& state, const Subframe& sub,
                                   const std::array<int, subframe_samples>& erp,
                                   std::int16_t* drp) {  // drp[-120..39]
  const int nr = sub.nc < min_lag || sub.nc > max_lag ? state.nrp : sub.nc;
  state.nrp = static_cast<std::int16_t>(nr);
  const int brp = qlb[sub.bc];
  // Nr >= 40: the samples read back all precede this subframe.
  std::array<std::int16_t, subframe_samples> earlier;
  std::copy_n(drp - nr, subframe_samples, earlier.begin());
  for (int k = 0; k < subframe_samples; ++k) {
    drp[k] = static_cast<std::int16_t>(add(erp[k], mult_r_by(brp, earlier[k])));
  }
}

// Decoding of the coded log area ratios:
//   LARpp[i] = 2 * mult_r(INVA[i], ((LARc[i] + MIC[i]) << 10) - 2 B[i]),
// the doubling saturating. MIC (the smallest LARc), B (the quantizer's
// offset) and INVA (about 2^28 / A, A being the quantizer's scale):
// 06.10's tables for the quantization of the log area ratios.
constexpr std::array<int, lar_count> mic = {-32, -32, -16, -16, -8, -8, -4, -4};
constexpr std::array<int, lar_count> lar_b = {0, 0, 2048, -2560, 94, -1792, -341, -1144};
constexpr std::array<int, lar_count> inva = {13107, 13107, 13107, 13107,
                                             19223, 17476, 31454, 29708};

using Lars = std::array<int, lar_count>;

Lars decoding_of_coded_lars(const Frame& frame) {
  Lars larpp;
  for (int i = 0; i < lar_count; ++i) {
    // Always a word (the extremes: -32768 for LARc[1] = 0, 20480 for
    // LARc[4] = 31), so 06.10's saturating shift and sub never saturate.
    const int temp = (frame.larc[i] + mic[i]) * 1024 - 2 * lar_b[i];
    const int scaled = mult_r(inva[i], temp);
    larpp[i] = add(scaled, scaled);
  }
  return larpp;
}

// Interpolation of the log area ratios over the frame's four stretches:
//   samples  0..12: LARpp(j-1)/4 + LARpp(j)/4 + LARpp(j-1)/2
//   samples 13..26: LARpp(j-1)/2 + LARpp(j)/2
//   samples 27..39: LARpp(j-1)/4 + LARpp(j)/4 + LARpp(j)/2
//   samples 40..159: LARpp(j)
// each division an arithmetic shift, each sum saturating.
constexpr int stretches = 4;
constexpr std::array<int, stretches + 1> stretch_start = {0, 13, 27, 40, frame_samples};

Lars interpolated_lars(const Lars& previous, const Lars& current, int stretch) {
  Lars larp;
  for (int i = 0; i < lar_count; ++i) {
    const int old_lar = previous[i];
    const int new_lar = current[i];
    switch (stretch) {
      case 0:
        larp[i] = add(add(old_lar >> 2, new_lar >> 2), old_lar >> 1);
        break;
      case 1:
        larp[i] = add(old_lar >> 1, new_lar >> 1);
        break;
      case 2:
        larp[i] = add(add(old_lar >> 2, new_lar >> 2), new_lar >> 1);
        break;
      default:
        larp[i] = new_lar;
        break;
    }
  }
  return larp;
}

// LARp to rp, the reflection coefficients, by |LARp|'s segment:
//   below 11059: 2 |LARp|; below 20070: |LARp| + 11059;
//   else |LARp| / 4 + 26112 (saturating); with LARp's sign.
// |rp| <= 32767, so no mult_r with rp meets -32768 * -32768.
using Coefficients = std::array<int, lar_count>;

Coefficients larp_to_rp(const Lars& larp) {
  Coefficients rp;
  for (int i = 0; i < lar_count; ++i) {
    const int temp = abs_word(larp[i]);
    int magnitude;
    if (temp < 11059) {
      magnitude = temp << 1;
    } else if (temp < 20070) {
      magnitude = temp + 11059;
    } else {
      magnitude = add(temp >> 2, 26112);
    }
    rp[i] = larp[i] < 0 ? -magnitude : magnitude;
  }
  return rp;
}

// The short term synthesis lattice, rp[0..7] standing for 06.10's
// rrp[1..8]: for each sample, sri = wt[k], then for i = 8 down to 1
//   sri = sub(sri, mult_r(rrp[i], v[i-1]))
//   v[i] = add(v[i-1], mult_r(rrp[i], sri))
// and sr[k] = v[0] = sri.
// Postprocessing of each sr[k]:
//   de-emphasis msr = add(sr[k], mult_r(msr, 28180)), upscaling add(msr, msr),
//   truncation to a multiple of 8.
constexpr int deemphasis_beta = 28180;  // 0.86 * 2^15
constexpr int truncation_mask = ~7;

// The lattice's words are computed in one of two ways, which agree as long
// as no sum leaves the word range. First as 06.10 defines them:
struct SaturatingWords {
  static int enter(int word) { return word; }
  static int leave(int word) { return word; }
  static int product(const Coefficients& rp, int i, int word) { return mult_r(rp[i], word); }
  static int add(int word, int product) { return ::add(word, product); }
  static int sub(int word, int product) { return ::sub(word, product); }
  static bool any_outside() { return false; }
};

// Then the cheap way: plain sums on words carried with 32768 added, so
// that one `or` per sum notes whether it left 0..65535, the word range;
// the rounded products come out as 06.10's (rp[i] * (x - 32768) + 2^14)
// >> 15 with the bias folded into a per-coefficient constant. While no sum
// has left the range every product's operands are words and rp is never
// -32768, so each product is exact and each sum equals the saturating one.
// Once one has, the product wraps (defined, unsigned) instead of
// overflowing: it stays within +-2^16, and so every sum within +-2^21
// however long the stretch.
struct BiasedCoefficients {
  Coefficients rp;
  std::array<unsigned, lar_count> rounding;  // 2^14 - 2^15 rp[i], modulo 2^32
  explicit BiasedCoefficients(const Coefficients& coefficients) : rp(coefficients) {
    for (int i = 0; i < lar_count; ++i) {
      rounding[i] = 16384U - 32768U * static_cast<unsigned>(rp[i]);
    }
  }
};
constexpr int word_bias = 32768;

struct CheckedWords {
  unsigned outside = 0;  // every biased sum or'ed: above 0xFFFF once one left the range
  static int enter(int word) { return word + word_bias; }
  static int leave(int biased) { return biased - word_bias; }
  static int product(const BiasedCoefficients& c, int i, int biased) {
    const unsigned wide = static_cast<unsigned>(c.rp[i]) * static_cast<unsigned>(biased);
    return static_cast<int>(wide + c.rounding[i]) >> 15;
  }
  int add(int biased, int product) { return note(biased + product); }
  int sub(int biased, int product) { return note(biased - product); }
  int note(int biased) {
    outside |= static_cast<unsigned>(biased);
    return biased;
  }
  bool any_outside() const { return outside > 0xFFFFU; }
};

// One sample through the lattice, unrolled: stage i = 7 - I for I = 0..6.
template <typename Words, typename Factors, std::size_t... I>
int lattice_step(Words& words, const Factors& rp, std::array<int, lar_count>& v, int wt,
                 std::index_sequence<I...>) {
  int sri = words.sub(words.enter(wt), words.product(rp, 7, v[7]));  // i = 8: v[8] is never read
  ((sri = words.sub(sri, words.product(rp, 6 - I, v[6 - I])),
    v[7 - I] = words.add(v[6 - I], words.product(rp, 6 - I, sri))),
   ...);
  v[0] = sri;
  return words.leave(sri);
}

// One stretch of samples through the lattice and the postprocessing, with
// the lattice's words computed as `Words` does: v and msr are updated, and
// `out` written, only when `words` reports every sum within a word.
template <typename Words, typename Factors>
bool synthesise_stretch(Words words, const Factors& rp, std::array<int, lar_count>& v, int& msr,
                        const std::int16_t* wt, int count, std::int16_t* out) {
  std::array<int, lar_count> lattice;
  for (int i = 0; i < lar_count; ++i) lattice[i] = words.enter(v[i]);
  int deemphasis = msr;
  for (int k = 0; k < count; ++k) {
    const int sr = lattice_step(words, rp, lattice, wt[k], std::make_index_sequence<lar_count - 1>{});
    deemphasis = add(sr, mult_r_by(deemphasis_beta, deemphasis));
    out[k] = static_cast<std::int16_t>(add(deemphasis, deemphasis) & truncation_mask);
  }
  if (words.any_outside()) return false;
  for (int i = 0; i < lar_count; ++i) v[i] = words.leave(lattice[i]);
  msr = deemphasis;
  return true;
}

// Each stretch is computed the cheap way first, and again the saturating
// way, from the same v and msr, only when a sum left the word range.
void short_term_synthesis_and_postprocessing(std::array<int, lar_count>& v, int& msr,
                                             const Coefficients& rp, const std::int16_t* wt,
                                             int count, std::int16_t* out) {
  if (!synthesise_stretch(CheckedWords{}, BiasedCoefficients(rp), v, msr, wt, count, out)) {
    synthesise_stretch(SaturatingWords{}, rp, v, msr, wt, count, out);
  }
}

void decode_frame(GsmDecoderState& state, const Frame& frame, std::int16_t* out) {
  // drp[-120..-1] from the state, then the frame's 160 new samples.
  std::array<std::int16_t, max_lag + frame_samples> history;
  std::copy(state.drp.begin(), state.drp.end(), history.begin());
  std::int16_t* const drp = history.data() + max_lag;

  std::array<int, subframe_samples> erp;
  for (int j = 0; j < subframes; ++j) {
    rpe_decoding(frame.subframe[j], erp);
    long_term_synthesis_filtering(state, frame.subframe[j], erp, drp + j * subframe_samples);
  }
  std::copy(history.end() - max_lag, history.end(), state.drp.begin());

  Lars previous;
  std::copy(state.larpp.begin(), state.larpp.end(), previous.begin());
  const Lars current = decoding_of_coded_lars(frame);
  std::array<int, lar_count> v;
  std::copy(state.v.begin(), state.v.end(), v.begin());
  int msr = state.msr;
  for (int stretch = 0; stretch < stretches; ++stretch) {
    const int start = stretch_start[stretch];
    const Coefficients rp = larp_to_rp(interpolated_lars(previous, current, stretch));
    short_term_synthesis_and_postprocessing(v, msr, rp, drp + start,
                                            stretch_start[stretch + 1] - start, out + start);
  }
  for (int i = 0; i < lar_count; ++i) {
    state.larpp[i] = static_cast<std::int16_t>(current[i]);
    state.v[i] = static_cast<std::int16_t>(v[i]);
  }
  state.msr = static_cast<std::int16_t>(msr);
}

}  // namespace

void gsm_decode_wav49_block(GsmDecoderState& state, const unsigned char* block,
                            std::int16_t* samples) {
  BitReader bits(block);
  for (std::size_t half = 0; half < 2; ++half) {
    decode_frame(state, read_frame(bits), samples + half * gsm_frame_samples);
  }
}
