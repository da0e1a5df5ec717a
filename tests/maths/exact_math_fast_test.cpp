// The fast path of the exact exp and sincos: its tables against MPFR, every
// variant against the portable form bit for bit, and its rounding test (the
// lanes it decides are MPFR's values; the lanes it leaves to the accurate
// path include ones the fast path alone would round wrongly).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "band_bank.h"
#include "exact_math.h"
#include "exact_math_tables.h"
#include "exact_math_variants.h"
#include "mpfr_oracle.h"
#include "test_support.h"

namespace {

// The tables' values are taken at 300 bits.
constexpr mpfr_prec_t table_bits = 300;

double round_to_double(mpfr_ptr v) { return mpfr_get_d(v, MPFR_RNDN); }

// MPFR's double-double of v: hi = RN(v), lo = RN(v - hi).
DoubleDouble mpfr_double_double(mpfr_ptr v) {
  const double hi = round_to_double(v);
  MpfrNumber rest(table_bits);
  mpfr_sub_d(rest.get(), v, hi, MPFR_RNDN);
  return {hi, round_to_double(rest.get())};
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The correctly rounded results (mpfr_oracle.h), one oracle for the file.
MpfrOracle& mpfr() {
  static MpfrOracle oracle;
  return oracle;
}
double mpfr_exp_rn(double x) { return mpfr().exp(x).value; }
void mpfr_sincos_rn(double x, double& sine, double& cosine) {
  mpfr().sincos_values(x, sine, cosine);
}

TEST(ExactMathTables, EveryEntryIsMpfrsDoubleDouble) {
  MpfrNumber value(table_bits), exponent(table_bits), angle(table_bits), step(table_bits);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    mpfr_set_ui(value.get(), 2, MPFR_RNDN);
    mpfr_set_si(exponent.get(), i, MPFR_RNDN);
    mpfr_div_ui(exponent.get(), exponent.get(), 256, MPFR_RNDN);
    mpfr_pow(value.get(), value.get(), exponent.get(), MPFR_RNDN);
    const DoubleDouble expected = mpfr_double_double(value.get());
    EXPECT_TRUE(same_bits(exp2_table[i].hi, expected.hi));
    EXPECT_TRUE(same_bits(exp2_table[i].lo, expected.lo));
  }
  mpfr_const_pi(step.get(), MPFR_RNDN);
  mpfr_div_ui(step.get(), step.get(), 512, MPFR_RNDN);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    mpfr_mul_si(angle.get(), step.get(), i, MPFR_RNDN);
    mpfr_sin(value.get(), angle.get(), MPFR_RNDN);
    const DoubleDouble sine = mpfr_double_double(value.get());
    mpfr_cos(value.get(), angle.get(), MPFR_RNDN);
    const DoubleDouble cosine = mpfr_double_double(value.get());
    EXPECT_TRUE(same_bits(sincos_table[i].sin.hi, sine.hi));
    EXPECT_TRUE(same_bits(sincos_table[i].sin.lo, sine.lo));
    EXPECT_TRUE(same_bits(sincos_table[i].cos.hi, cosine.hi));
    EXPECT_TRUE(same_bits(sincos_table[i].cos.lo, cosine.lo));
  }
}

// step = [0] + [1] + [2] to within 2^-135 of step (relative), with [0] and
// [1] short enough that an integer below 2^11 (exp) or 2^12 (sincos) times
// either is exact; and the inverse steps are RN(1 / step).
TEST(ExactMathTables, ReductionConstantsSplitTheStep) {
  struct Case {
    const char* name;
    const double* parts;
    double steps_per_unit;
    int part_bits;
  };
  MpfrNumber pi(table_bits), ln2(table_bits);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  mpfr_const_log2(ln2.get(), MPFR_RNDN);
  MpfrNumber exp_step_value(table_bits), sincos_step_value(table_bits);
  mpfr_div_ui(exp_step_value.get(), ln2.get(), 256, MPFR_RNDN);
  mpfr_div_ui(sincos_step_value.get(), pi.get(), 512, MPFR_RNDN);
  const Case cases[] = {{"exp", exp_step, exp_steps_per_unit, 42},
                        {"sincos", sincos_step, sincos_steps_per_unit, 41}};
  const mpfr_ptr steps[] = {exp_step_value.get(), sincos_step_value.get()};
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(cases[c].name);
    const mpfr_ptr step = steps[c];
    MpfrNumber inverse(table_bits), rest(table_bits);
    mpfr_ui_div(inverse.get(), 1, step, MPFR_RNDN);
    EXPECT_TRUE(same_bits(cases[c].steps_per_unit, round_to_double(inverse.get())));
    mpfr_set(rest.get(), step, MPFR_RNDN);
    for (int part = 0; part < 3; ++part)
      mpfr_sub_d(rest.get(), rest.get(), cases[c].parts[part], MPFR_RNDN);
    mpfr_div(rest.get(), rest.get(), step, MPFR_RNDN);
    EXPECT_LT(std::fabs(mpfr_get_d(rest.get(), MPFR_RNDN)), std::ldexp(1.0, -135));
    for (int part = 0; part < 2; ++part) {
      int exponent = 0;
      const double mantissa = std::frexp(cases[c].parts[part], &exponent);
      const double scaled = std::ldexp(mantissa, cases[c].part_bits);
      EXPECT_EQ(scaled, std::trunc(scaled))
          << "part " << part << " has more than " << cases[c].part_bits << " bits";
    }
  }
}

// The list is ordered slowest first, each variant once, from the portable
// one; x86-64 builds always offer SSE2, their baseline, and other builds
// only the portable variant; the program takes the last, the fastest (the
// band tests check that the column analysis does). (That each listed
// variant runs here and gives the portable bits is checked below; that the
// system's answers about the processor are right, by the platform's
// tests.)
TEST(ExactMathVariants, SlowestFirstFromThePortableAndTheFastestChosen) {
  std::vector<std::string> listed;
  for (const ExactMathVariant& variant : exact_math_variants_here())
    listed.emplace_back(variant.name);
  ASSERT_FALSE(listed.empty());
  expect_listed_slowest_first(listed, {"portable", "sse2", "avx", "avx2-fma", "avx512"});
#if defined(TONMIRA_X86_64)
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed[1], "sse2");
#else
  EXPECT_EQ(listed.size(), 1u) << "a build without the x86 code offers only the portable one";
#endif
}

// Arguments that reach every branch: the domains, their edges, tiny values
// and zeros, just outside, NaN and infinities.
std::vector<double> exp_arguments() {
  std::vector<double> x{0.0,
                        -0.0,
                        exp_domain_low,
                        std::nextafter(exp_domain_low, -5.0),
                        std::nextafter(exp_domain_low, 0.0),
                        -0x1p-54,
                        std::nextafter(-0x1p-54, -1.0),
                        std::nextafter(-0x1p-54, 0.0),
                        0x1p-60,
                        1e-300,
                        -1e-300,
                        0.5,
                        -5.0,
                        std::numeric_limits<double>::quiet_NaN(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::denorm_min(),
                        -std::log(100.0)};
  std::mt19937_64 random(18);
  std::uniform_real_distribution<double> uniform(exp_domain_low, 0.0);
  std::uniform_real_distribution<double> exponent(-60.0, 2.2);
  for (int i = 0; i < 200000; ++i) {
    x.push_back(i % 2 == 0 ? uniform(random) : -std::exp2(exponent(random)));
  }
  return x;
}

std::vector<double> sincos_arguments() {
  std::vector<double> x{0.0,
                        -0.0,
                        sincos_domain_high,
                        std::nextafter(sincos_domain_high, 20.0),
                        std::nextafter(sincos_domain_high, 0.0),
                        0x1p-27,
                        std::nextafter(0x1p-27, 0.0),
                        1e-300,
                        -1e-300,
                        -0.5,
                        20.0,
                        std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::denorm_min(),
                        two_pi * 3.0348542587702925};
  std::mt19937_64 random(19);
  std::uniform_real_distribution<double> uniform(0.0, sincos_domain_high);
  std::uniform_real_distribution<double> exponent(-30.0, 4.25);
  for (int i = 0; i < 200000; ++i) {
    x.push_back(i % 2 == 0 ? uniform(random) : std::exp2(exponent(random)));
  }
  for (int k = 1; k <= 12; ++k) x.push_back(k * (std::numbers::pi / 2));  // near the zeros
  return x;
}

TEST(ExactMathVariants, EveryVariantGivesThePortableBits) {
  const std::vector<double> xe = exp_arguments();
  const std::vector<double> xs = sincos_arguments();
  const int ne = static_cast<int>(xe.size());
  const int ns = static_cast<int>(xs.size());
  std::vector<double> exp_expected(xe.size()), sin_expected(xs.size()), cos_expected(xs.size());
  exp_lanes_portable(xe.data(), exp_expected.data(), ne);
  sincos_lanes_portable(xs.data(), sin_expected.data(), cos_expected.data(), ns);
  const std::vector<ExactMathVariant>& variants = exact_math_variants_here();
  ASSERT_FALSE(variants.empty());
  for (const ExactMathVariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    // Every count up to 19, so that each vector width's tail is run.
    for (int count = 0; count <= 19; ++count) {
      std::vector<double> y(count + 1, 7.0), s(count + 1, 7.0), c(count + 1, 7.0);
      variant.exp(xe.data(), y.data(), count);
      variant.sincos(xs.data(), s.data(), c.data(), count);
      for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(same_bits(y[i], exp_expected[i])) << count << " lanes, lane " << i;
        EXPECT_TRUE(same_bits(s[i], sin_expected[i])) << count << " lanes, lane " << i;
        EXPECT_TRUE(same_bits(c[i], cos_expected[i])) << count << " lanes, lane " << i;
      }
      EXPECT_EQ(y[count], 7.0) << "written past the end";
      EXPECT_EQ(s[count], 7.0) << "written past the end";
      EXPECT_EQ(c[count], 7.0) << "written past the end";
    }
    // All of them, the exp in place.
    std::vector<double> y = xe, s(xs.size()), c(xs.size());
    variant.exp(y.data(), y.data(), ne);
    variant.sincos(xs.data(), s.data(), c.data(), ns);
    int differing = 0;
    for (int i = 0; i < ne; ++i) differing += !same_bits(y[i], exp_expected[i]);
    for (int i = 0; i < ns; ++i) {
      differing += !same_bits(s[i], sin_expected[i]) + !same_bits(c[i], cos_expected[i]);
    }
    EXPECT_EQ(differing, 0);
  }
}

// Inside the domains the decided lanes are MPFR's values; outside, NaN; and
// at the shortcuts the proven values.
TEST(ExactMathFastPath, DecidedLanesAreCorrectlyRounded) {
  const std::vector<double> xe = exp_arguments();
  const std::vector<double> xs = sincos_arguments();
  const int ne = static_cast<int>(xe.size());
  const int ns = static_cast<int>(xs.size());
  std::vector<double> y(xe.size()), s(xs.size()), c(xs.size());
  auto decided = std::make_unique<bool[]>(xe.size() + xs.size());
  exp_lanes_fast_only_portable(xe.data(), y.data(), decided.get(), ne);
  int wrong = 0, undecided = 0;
  for (int i = 0; i < ne; ++i) {
    const bool inside = xe[i] >= exp_domain_low && xe[i] <= 0.0;
    if (!decided[i]) {
      ++undecided;
    } else if (inside ? !same_bits(y[i], mpfr_exp_rn(xe[i])) : !std::isnan(y[i])) {
      ADD_FAILURE() << "exp(" << xe[i] << ") = " << y[i];
      if (++wrong > 10) break;
    }
  }
  EXPECT_LT(undecided, 5);
  sincos_lanes_fast_only_portable(xs.data(), s.data(), c.data(), decided.get(), ns);
  undecided = 0;
  for (int i = 0; i < ns; ++i) {
    const bool inside = xs[i] >= 0.0 && xs[i] <= sincos_domain_high;
    double sine = 0, cosine = 0;
    if (inside) mpfr_sincos_rn(xs[i], sine, cosine);
    if (!decided[i]) {
      ++undecided;
    } else if (inside ? !same_bits(s[i], sine) || !same_bits(c[i], cosine)
                      : !std::isnan(s[i]) || !std::isnan(c[i])) {
      ADD_FAILURE() << "sincos(" << xs[i] << ") = " << s[i] << ", " << c[i];
      if (++wrong > 10) break;
    }
  }
  EXPECT_LT(undecided, 30);
}

// Near the zeros of sin and cos (x ~ k pi / 2) the results are tiny, but the
// table's value there is exactly 0 and the fast path's error is relative: it
// decides these lanes, and rounds them correctly (an absolute bound alone
// would send them all to the accurate path; a wrong bound would misround).
TEST(ExactMathFastPath, NearTheZerosOfSinAndCosTheFastPathIsRelative) {
  std::vector<double> x;
  for (int k = 1; 0.5 * k * std::numbers::pi < sincos_domain_high; ++k) {
    double neighbour = 0.5 * k * std::numbers::pi;  // within an ulp of k pi / 2
    for (int i = 0; i < 4; ++i) neighbour = std::nextafter(neighbour, 0.0);
    for (int i = 0; i < 9; ++i, neighbour = std::nextafter(neighbour, 20.0)) x.push_back(neighbour);
  }
  const int n = static_cast<int>(x.size());
  std::vector<double> s(x.size()), c(x.size());
  auto decided = std::make_unique<bool[]>(x.size());
  sincos_lanes_fast_only_portable(x.data(), s.data(), c.data(), decided.get(), n);
  int undecided = 0;
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(x[i]);
    double sine = 0, cosine = 0;
    mpfr_sincos_rn(x[i], sine, cosine);
    undecided += !decided[i];
    if (decided[i]) {
      EXPECT_TRUE(same_bits(s[i], sine)) << s[i] << " against " << sine;
      EXPECT_TRUE(same_bits(c[i], cosine)) << c[i] << " against " << cosine;
    }
  }
  EXPECT_LT(undecided, n / 10);
}

// Arguments whose rounding the fast path alone gets wrong (its result is
// within its error of a midpoint), found by a search over 1.3e9 random
// arguments with MPFR: the rounding test must leave each to the accurate
// path, which must then give MPFR's value.
TEST(ExactMathFastPath, ArgumentsTheFastPathAloneMisroundsGoToTheAccuratePath) {
  const double exp_cases[] = {-0x1.756d0e8749be5p+1};
  const double sincos_cases[] = {0x1.9e01a0f3b29c2p+1, 0x1.5e078361f86dfp+3, 0x1.f593a2c841092p+3};
  for (const double x : exp_cases) {
    SCOPED_TRACE(x);
    double fast = 0;
    bool decided = true;
    exp_lanes_fast_only_portable(&x, &fast, &decided, 1);
    EXPECT_FALSE(decided);
    EXPECT_FALSE(same_bits(fast, mpfr_exp_rn(x))) << "no longer a case the fast path misrounds";
    EXPECT_TRUE(same_bits(exact_exp(x), mpfr_exp_rn(x)));
  }
  for (const double x : sincos_cases) {
    SCOPED_TRACE(x);
    double fast_sine = 0, fast_cosine = 0, sine = 0, cosine = 0;
    bool decided = true;
    sincos_lanes_fast_only_portable(&x, &fast_sine, &fast_cosine, &decided, 1);
    mpfr_sincos_rn(x, sine, cosine);
    EXPECT_FALSE(decided);
    EXPECT_FALSE(same_bits(fast_sine, sine) && same_bits(fast_cosine, cosine))
        << "no longer a case the fast path misrounds";
    double s = 0, c = 0;
    exact_sincos(x, s, c);
    EXPECT_TRUE(same_bits(s, sine) && same_bits(c, cosine));
  }
}

}  // namespace
