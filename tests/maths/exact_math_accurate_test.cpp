// The accurate path of the correctly rounded exp and sincos against MPFR,
// which rounds correctly at 53 bits, and its enclosures against MPFR's exact
// values at many more bits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "band_term.h"
#include "bank_offsets.h"
#include "exact_math_accurate.h"
#include "exact_math_accurate_steps.h"
#include "fixed_point.h"
#include "mpfr_oracle.h"

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double smallest_subnormal = std::numeric_limits<double>::denorm_min();
constexpr double smallest_normal = std::numeric_limits<double>::min();
constexpr int try_count = static_cast<int>(std::size(accurate_fraction_limbs));

std::uint64_t bits_of(double x) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// MPFR's correctly rounded values (mpfr_oracle.h), one oracle for the file.
MpfrOracle& mpfr() {
  static MpfrOracle oracle;
  return oracle;
}

// Counts of arguments checked and of results that differ from MPFR's; the
// first few differences are reported one by one.
constexpr long reported_differences = 10;

struct Tally {
  long checked = 0;
  long wrong = 0;
};

void check_exp(double x, Tally& tally) {
  const double got = accurate_exp(x);
  const double want = mpfr().exp(x).value;
  ++tally.checked;
  if (bits_of(got) != bits_of(want)) {
    if (++tally.wrong <= reported_differences)
      ADD_FAILURE() << "exp(" << std::hexfloat << x << ") = " << got << ", MPFR " << want;
  }
}

void check_sincos(double x, Tally& tally) {
  double sine = 0.0;
  double cosine = 0.0;
  accurate_sincos(x, sine, cosine);
  double want_sine = 0.0;
  double want_cosine = 0.0;
  mpfr().sincos_values(x, want_sine, want_cosine);
  ++tally.checked;
  if (bits_of(sine) != bits_of(want_sine) || bits_of(cosine) != bits_of(want_cosine)) {
    if (++tally.wrong <= reported_differences)
      ADD_FAILURE() << "sincos(" << std::hexfloat << x << ") = " << sine << ", " << cosine
                    << "; MPFR " << want_sine << ", " << want_cosine;
  }
}

// The tries the loop makes (the first precision that decides, 1-based); 0
// for arguments answered before the loop.
int exp_tries(double x) {
  for (int i = 0; i < try_count; ++i) {
    FixedEnclosure e;
    double rounded = 0.0;
    if (!exp_enclosure(x, accurate_fraction_limbs[i], e)) return 0;
    if (round_enclosure(e, rounded)) return i + 1;
  }
  return try_count + 1;
}

int sincos_tries(double x) {
  for (int i = 0; i < try_count; ++i) {
    FixedEnclosure s;
    FixedEnclosure c;
    double rounded = 0.0;
    if (!sincos_enclosure(x, accurate_fraction_limbs[i], s, c)) return 0;
    if (round_enclosure(s, rounded) && round_enclosure(c, rounded)) return i + 1;
  }
  return try_count + 1;
}

// Arguments from a fixed seed: uniform over [0, width], or log-uniform
// (exponent uniform, then the significand) over [2^lowest, width].
class Arguments {
 public:
  explicit Arguments(std::uint64_t seed) : bits_(seed) {}
  double uniform(double width) { return static_cast<double>(bits_() >> 11) * 0x1p-53 * width; }
  double log_uniform(int lowest_exponent, double width) {
    for (;;) {
      const int span = static_cast<int>(std::ceil(std::log2(width))) - lowest_exponent;
      const int exponent =
          lowest_exponent + static_cast<int>(bits_() % static_cast<unsigned>(span));
      const double x = std::ldexp(1.0 + static_cast<double>(bits_() >> 12) * 0x1p-52, exponent);
      if (x <= width) return x;
    }
  }

 private:
  std::mt19937_64 bits_;
};

double next_up(double x) { return std::nextafter(x, std::numeric_limits<double>::infinity()); }

double next_down(double x) { return std::nextafter(x, -std::numeric_limits<double>::infinity()); }

// x, then its `reach` nearest doubles on each side, nearest first.
void push_with_neighbours(std::vector<double>& out, double x, int reach) {
  out.push_back(x);
  double low = x;
  double high = x;
  for (int i = 0; i < reach; ++i) {
    low = next_down(low);
    high = next_up(high);
    out.push_back(low);
    out.push_back(high);
  }
}

TEST(AccurateExp, EdgesMatchMpfr) {
  const double cases[] = {0.0, -0.0, -smallest_subnormal, -smallest_normal,
                          // e^x rounds to 1 down to -2^-54 and not below
                          -0x1p-54, next_up(-0x1p-54), next_down(-0x1p-54), -0x1p-53,
                          next_down(-0x1p-53), next_up(-0x1p-53), -0x1p-27, -0x1p-9,
                          next_down(-0x1p-9), -0.5, -1.0, -2.0, -4.0, next_down(-4.0),
                          // the bank's lowest, -ln 100, and the domain's end
                          -4.605170185988091, exp_domain_low, next_up(exp_domain_low)};
  Tally tally;
  for (const double x : cases) check_exp(x, tally);
  EXPECT_EQ(accurate_exp(-0.0), 1.0);
}

TEST(AccurateExp, OutsideTheDomainIsNaN) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (const double x : {nan_value, -nan_value, next_down(exp_domain_low), -5.0, -infinity,
                         infinity, smallest_subnormal, 1.0}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(std::isnan(accurate_exp(x)));
  }
}

TEST(AccurateSincos, EdgesMatchMpfr) {
  const double cases[] = {0.0, -0.0, smallest_subnormal, smallest_normal,
                          // sin x rounds to x and cos x to 1 below 2^-27
                          next_down(0x1p-27), 0x1p-27, next_up(0x1p-27), 0x1p-26,
                          next_down(0x1p-26), next_up(0x1p-26), 0x1p-10,
                          // one quarter turn either side of pi/4
                          0.7853981633974483, next_down(0.7853981633974483),
                          next_up(0.7853981633974483), 1.0, 10.0,
                          // the bank's highest, 2 pi K, and the domain's end
                          19.068381009771, sincos_domain_high, next_down(sincos_domain_high)};
  Tally tally;
  for (const double x : cases) check_sincos(x, tally);
  double sine = 1.0;
  double cosine = 0.0;
  accurate_sincos(-0.0, sine, cosine);
  EXPECT_EQ(bits_of(sine), bits_of(-0.0));
  EXPECT_EQ(cosine, 1.0);
}

TEST(AccurateSincos, OutsideTheDomainIsNaN) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (const double x : {nan_value, next_up(sincos_domain_high), 20.0, -smallest_subnormal, -1.0,
                         infinity, -infinity}) {
    SCOPED_TRACE(x);
    double sine = 0.0;
    double cosine = 0.0;
    accurate_sincos(x, sine, cosine);
    EXPECT_TRUE(std::isnan(sine));
    EXPECT_TRUE(std::isnan(cosine));
  }
}

// The doubles nearest to k pi/2 for every k of the domain (k = 1 .. 12),
// where sin or cos is smallest and the reduction cancels most, and their
// neighbours.
std::vector<double> quarter_turn_neighbours(int reach) {
  std::vector<double> out;
  MpfrNumber pi(400);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  for (int k = 1; k <= 12; ++k) {
    MpfrNumber multiple(400);
    mpfr_mul_ui(multiple.get(), pi.get(), static_cast<unsigned long>(k), MPFR_RNDN);
    mpfr_div_2ui(multiple.get(), multiple.get(), 1, MPFR_RNDN);
    push_with_neighbours(out, mpfr_get_d(multiple.get(), MPFR_RNDN), reach);
  }
  return out;
}

TEST(AccurateSincos, NextToQuarterTurnsMatchesMpfr) {
  Tally tally;
  for (const double x : quarter_turn_neighbours(4)) check_sincos(x, tally);
  EXPECT_EQ(tally.checked, 12 * 9);
}

// x - sin x = 2^-79, the midpoint below x in [2^-26, 2^-25), at x0 ~ 1.44
// 2^-26; x - sin x moves by about 2^-130 from one double to the next, so
// the doubles around x0 have sin x within a few 2^-130 of a midpoint: hard
// cases that the first try (128 bits) cannot decide.
std::vector<double> sine_hard_cases(int reach) {
  MpfrNumber x(300);
  MpfrNumber s(300);
  MpfrNumber c(300);
  MpfrNumber g(300);
  mpfr_set_d(x.get(), 6 * 0x1p-79, MPFR_RNDN);
  mpfr_cbrt(x.get(), x.get(), MPFR_RNDN);
  for (int i = 0; i < 12; ++i) {  // Newton on g(x) = x - sin x - 2^-79
    mpfr_sin_cos(s.get(), c.get(), x.get(), MPFR_RNDN);
    mpfr_sub(g.get(), x.get(), s.get(), MPFR_RNDN);
    mpfr_sub_d(g.get(), g.get(), 0x1p-79, MPFR_RNDN);
    mpfr_ui_sub(c.get(), 1, c.get(), MPFR_RNDN);
    mpfr_div(g.get(), g.get(), c.get(), MPFR_RNDN);
    mpfr_sub(x.get(), x.get(), g.get(), MPFR_RNDN);
  }
  std::vector<double> out;
  push_with_neighbours(out, mpfr_get_d(x.get(), MPFR_RNDN), reach);
  return out;
}

TEST(AccurateSincos, HardCasesNeedMoreBitsAndMatchMpfr) {
  Tally tally;
  int beyond_first_try = 0;
  for (const double x : sine_hard_cases(64)) {
    check_sincos(x, tally);
    if (sincos_tries(x) > 1) ++beyond_first_try;
  }
  EXPECT_GT(beyond_first_try, 10);
}

TEST(AccurateExpSincos, RandomSampleMatchesMpfr) {
  Arguments arguments(20261213);
  Tally exp_tally;
  Tally sincos_tally;
  for (int i = 0; i < 1500; ++i) {
    check_exp(-arguments.uniform(-exp_domain_low), exp_tally);
    check_exp(-arguments.log_uniform(-60, -exp_domain_low), exp_tally);
    check_sincos(arguments.uniform(sincos_domain_high), sincos_tally);
    check_sincos(arguments.log_uniform(-32, sincos_domain_high), sincos_tally);
  }
}

// The fixed-point number a exactly (out's precision must hold its bits).
void set_fixed(mpfr_ptr out, const Limbs& a) {
  mpfr_set_ui(out, 0, MPFR_RNDN);
  for (std::size_t i = a.size(); i-- > 0;) {
    mpfr_mul_2ui(out, out, limb_bits, MPFR_RNDN);
    mpfr_add_ui(out, out, a[i], MPFR_RNDN);
  }
  mpfr_div_2ui(out, out, static_cast<unsigned long>(limb_bits * fraction_limbs_of(a)), MPFR_RNDN);
}

// The enclosure as an exact interval [low, high] (prec bits hold it).
void enclosure_interval(const FixedEnclosure& e, mpfr_ptr low, mpfr_ptr high) {
  const int fraction_limbs = fraction_limbs_of(e.magnitude);
  MpfrNumber magnitude(mpfr_get_prec(low));
  MpfrNumber error(mpfr_get_prec(low));
  set_fixed(magnitude.get(), e.magnitude);
  mpfr_set_ui(error.get(), e.error_ulps, MPFR_RNDN);
  mpfr_div_2ui(error.get(), error.get(), static_cast<unsigned long>(limb_bits * fraction_limbs),
               MPFR_RNDN);
  mpfr_sub(low, magnitude.get(), error.get(), MPFR_RNDN);
  mpfr_add(high, magnitude.get(), error.get(), MPFR_RNDN);
  if (e.negative) {
    mpfr_neg(low, low, MPFR_RNDN);
    mpfr_neg(high, high, MPFR_RNDN);
    mpfr_swap(low, high);
  }
}

// Whether the exact value lies in the enclosure: MPFR's value rounded down
// and up at 200 bits more than the enclosure are both inside it. Also the
// largest |computed - exact| / bound seen (how tight the bounds are).
double worst_bound_use = 0.0;

bool encloses(const FixedEnclosure& e, MpfrFunction f, double x) {
  const int fraction_bits = limb_bits * fraction_limbs_of(e.magnitude);
  const mpfr_prec_t exact_bits = fraction_bits + 2 * limb_bits + 64;
  const mpfr_prec_t fine_bits = fraction_bits + 200;
  MpfrNumber low(exact_bits);
  MpfrNumber high(exact_bits);
  enclosure_interval(e, low.get(), high.get());
  MpfrNumber down(fine_bits);
  MpfrNumber up(fine_bits);
  mpfr_enclose(f, x, down, up);
  if (e.error_ulps > 0) {
    MpfrNumber centre(exact_bits);
    MpfrNumber distance(fine_bits);
    mpfr_add(centre.get(), low.get(), high.get(), MPFR_RNDN);
    mpfr_div_2ui(centre.get(), centre.get(), 1, MPFR_RNDN);
    mpfr_sub(distance.get(), down.get(), centre.get(), MPFR_RNDN);
    mpfr_abs(distance.get(), distance.get(), MPFR_RNDN);
    mpfr_mul_2ui(distance.get(), distance.get(), static_cast<unsigned long>(fraction_bits),
                 MPFR_RNDN);
    const double use = mpfr_get_d(distance.get(), MPFR_RNDN) / static_cast<double>(e.error_ulps);
    if (use > worst_bound_use) worst_bound_use = use;
  }
  return mpfr_lessequal_p(low.get(), down.get()) && mpfr_lessequal_p(up.get(), high.get());
}

TEST(AccurateEnclosure, HalfPiHoldsPi) {
  for (const int fraction_limbs : {1, 2, 3, 4, 5, 6, 8, 12, 16, 24, 32, 64, 128}) {
    SCOPED_TRACE(fraction_limbs);
    const FixedEnclosure half_pi = half_pi_enclosure(fraction_limbs);
    EXPECT_TRUE(encloses(half_pi, MpfrFunction::half_pi, 0.0));
    EXPECT_LE(half_pi.error_ulps, 2u);  // the reduction's bound counts on a tight pi
  }
}

// At the loop's first precisions, every enclosure holds the exact value:
// edges, quarter turns, hard cases and a random sample.
TEST(AccurateEnclosure, HoldsTheExactValue) {
  Arguments arguments(7);
  std::vector<double> exp_arguments = {-0x1p-53, next_down(-0x1p-54), -0x1p-9, exp_domain_low, -1.0,
                                       -0.25};
  std::vector<double> sincos_arguments = quarter_turn_neighbours(1);
  for (const double x : sine_hard_cases(4)) sincos_arguments.push_back(x);
  for (const double x : {0x1p-27, 0.5, sincos_domain_high}) sincos_arguments.push_back(x);
  for (int i = 0; i < 60; ++i) {
    exp_arguments.push_back(-arguments.uniform(-exp_domain_low));
    exp_arguments.push_back(-arguments.log_uniform(-53, -exp_domain_low));
    sincos_arguments.push_back(arguments.uniform(sincos_domain_high));
    sincos_arguments.push_back(arguments.log_uniform(-27, sincos_domain_high));
  }
  for (const int fraction_limbs : {4, 6, 8}) {
    SCOPED_TRACE(fraction_limbs);
    for (const double x : exp_arguments) {
      FixedEnclosure e;
      ASSERT_TRUE(exp_enclosure(x, fraction_limbs, e)) << x;
      EXPECT_TRUE(encloses(e, MpfrFunction::exp, x)) << std::hexfloat << x;
    }
    for (const double x : sincos_arguments) {
      FixedEnclosure s;
      FixedEnclosure c;
      ASSERT_TRUE(sincos_enclosure(x, fraction_limbs, s, c)) << x;
      EXPECT_TRUE(encloses(s, MpfrFunction::sin, x)) << std::hexfloat << x;
      EXPECT_TRUE(encloses(c, MpfrFunction::cos, x)) << std::hexfloat << x;
    }
  }
  std::cout << "largest |computed - exact| / bound: " << worst_bound_use << "\n";
}

// Rounding from the fixed-point bits, against MPFR's rounding of the same
// exact value: random bit patterns, and patterns that are exact ties (53
// bits, a one, then zeros) with even and odd last bits, and one bit beyond.
TEST(FixedPointRounding, MatchesMpfr) {
  std::mt19937_64 bits(99);
  for (int trial = 0; trial < 4000; ++trial) {
    const int fraction_limbs = 1 + static_cast<int>(bits() % 6);
    Limbs a = fixed_zero(fraction_limbs);
    for (std::uint32_t& limb : a) limb = static_cast<std::uint32_t>(bits());
    const int kind = trial % 4;
    a.back() = kind == 0 ? 0 : a.back() >> (bits() % 32);  // integer part or not
    if (kind >= 2) {  // a tie (or one bit past it) at the 53rd bit
      int top = limb_bits * static_cast<int>(a.size()) - 1;
      while (((a[static_cast<std::size_t>(top / 32)] >> (top % 32)) & 1u) == 0) --top;
      for (int p = top - 54; p >= 0; --p) a[static_cast<std::size_t>(p / 32)] &= ~(1u << (p % 32));
      if (top - 53 >= 0) a[static_cast<std::size_t>((top - 53) / 32)] |= 1u << ((top - 53) % 32);
      if (kind == 3) a[0] |= 1u;
    }
    MpfrNumber exact(limb_bits * static_cast<mpfr_prec_t>(a.size()));
    set_fixed(exact.get(), a);
    double got = 0.0;
    ASSERT_TRUE(fixed_to_double(a, got));
    ASSERT_EQ(bits_of(got), bits_of(mpfr_get_d(exact.get(), MPFR_RNDN)))
        << "trial " << trial << " kind " << kind;
  }
}

// Both domains at random, 300,000 arguments each.
TEST(SlowAccurateExpSincos, RandomArgumentsMatchMpfr) {
  Arguments arguments(1);
  Tally exp_tally;
  Tally sincos_tally;
  std::array<long, try_count + 2> exp_by_tries{};
  std::array<long, try_count + 2> sincos_by_tries{};
  for (int i = 0; i < 150000; ++i) {
    const double exp_args[] = {-arguments.uniform(-exp_domain_low),
                               -arguments.log_uniform(-60, -exp_domain_low)};
    const double sincos_args[] = {arguments.uniform(sincos_domain_high),
                                  arguments.log_uniform(-32, sincos_domain_high)};
    const bool count_tries = i % 8 == 0;  // a sample: the sanitizer build is slow
    for (const double x : exp_args) {
      check_exp(x, exp_tally);
      if (count_tries) ++exp_by_tries[static_cast<std::size_t>(exp_tries(x))];
    }
    for (const double x : sincos_args) {
      check_sincos(x, sincos_tally);
      if (count_tries) ++sincos_by_tries[static_cast<std::size_t>(sincos_tries(x))];
    }
  }
  std::cout << "exp: " << exp_tally.checked << " checked, " << exp_tally.wrong << " wrong\n"
            << "sincos: " << sincos_tally.checked << " checked, " << sincos_tally.wrong
            << " wrong\n";
  std::cout << "tries, one argument in 8:\n";
  for (int tries = 0; tries <= try_count + 1; ++tries) {
    const auto t = static_cast<std::size_t>(tries);
    if (exp_by_tries[t] + sincos_by_tries[t] > 0)
      std::cout << tries << " tries: exp " << exp_by_tries[t] << ", sincos " << sincos_by_tries[t]
                << "\n";
  }
  EXPECT_EQ(exp_tally.wrong + sincos_tally.wrong, 0);
}

// Every argument the band bank forms at two rates (bank_offsets.h).
TEST(SlowAccurateExpSincos, BankArgumentsMatchMpfr) {
  for (const int sample_rate : {44100, 192000}) {
    SCOPED_TRACE(sample_rate);
    Tally exp_tally;
    Tally sincos_tally;
    std::array<long, try_count + 2> by_tries{};
    for_each_bank_offset(sample_rate, [&](const BankOffset& offset) {
      const double x = envelope_exponent(offset.u);
      const double theta = term_phase(offset.u);
      check_exp(x, exp_tally);
      check_sincos(theta, sincos_tally);
      ++by_tries[static_cast<std::size_t>(exp_tries(x))];
      ++by_tries[static_cast<std::size_t>(sincos_tries(theta))];
    });
    std::cout << sample_rate << " Hz: " << exp_tally.checked << " terms, " << exp_tally.wrong
              << " exp and " << sincos_tally.wrong << " sincos wrong; calls by tries:";
    for (int tries = 0; tries <= try_count + 1; ++tries)
      if (by_tries[static_cast<std::size_t>(tries)] > 0)
        std::cout << " " << tries << ": " << by_tries[static_cast<std::size_t>(tries)];
    std::cout << "\n";
    EXPECT_EQ(exp_tally.wrong + sincos_tally.wrong, 0);
  }
}

}  // namespace
