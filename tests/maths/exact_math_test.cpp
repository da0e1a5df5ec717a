// The program's exp and sincos against MPFR's correctly rounded values, bit
// for bit: the scalar functions and every variant of the lanes this
// processor runs, on every argument the bank forms at the common rates, on
// the domains' edges and on random arguments; the accurate path alone on the
// arguments whose rounding is hardest to decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>

#include "exact_math_arguments.h"
#include "exact_math_check.h"
#include "mpfr_oracle.h"

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t seed = 20260612;

// Every implementation on MPFR's values at x. The arguments whose rounding is
// hard, and those the fast path leaves undecided, go to `hard` for the
// accurate path alone; the accurate path takes all of them too when
// `accurate_on_all`.
void check_exp(ExactMathCheck& check, const std::vector<double>& x, bool accurate_on_all,
               ExpCases& hard) {
  const ExpCases cases = mpfr_exp_cases(x, hard);
  check.exp(cases, hard);
  if (accurate_on_all) check.accurate_exp(cases);
}

void check_sincos(ExactMathCheck& check, const std::vector<double>& x, bool accurate_on_all,
                  SincosCases& hard) {
  const SincosCases cases = mpfr_sincos_cases(x, hard);
  check.sincos(cases, hard);
  if (accurate_on_all) check.accurate_sincos(cases);
}

void check_hard(ExactMathCheck& check, const ExpCases& exp, const SincosCases& sincos) {
  check.accurate_exp(exp);
  check.accurate_sincos(sincos);
  std::cout << "arguments within 2^-12 ulp of a midpoint or left undecided by the fast path, "
               "given to the accurate path alone: "
            << exp.x.size() << " exp, " << sincos.x.size() << " sincos\n";
}

// The bank's arguments at the common rates, every stride-th of them.
void check_bank_arguments(std::size_t stride) {
  const BankArguments bank = bank_arguments(common_sample_rates);
  // The rates' terms, counted with their repeats: the count pins down the
  // enumeration (bands, half-lengths, d from 0 to M).
  EXPECT_EQ(bank.term_count, 1369247);
  ExactMathCheck check;
  ExpCases hard_exp;
  SincosCases hard_sincos;
  const bool sample = stride > 1;
  check_exp(check, every_nth(bank.exponents, stride), sample, hard_exp);
  check_sincos(check, every_nth(bank.phases, stride), sample, hard_sincos);
  check_hard(check, hard_exp, hard_sincos);
  std::cout << check.summary();
  check.expect_no_mismatch(sample ? "a sample of the bank's arguments"
                                  : "every argument of the bank at the common rates");
}

// count random arguments per domain, in blocks (MPFR's values are not kept).
void check_random_arguments(std::size_t count) {
  constexpr std::size_t block = 1 << 20;
  const std::vector<double> exponents = random_exponents(count, seed);
  const std::vector<double> phases = random_phases(count, seed + 1);
  ExactMathCheck check;
  ExpCases hard_exp;
  SincosCases hard_sincos;
  for (std::size_t start = 0; start < count; start += block) {
    const std::size_t end = std::min(count, start + block);
    check_exp(check, {exponents.begin() + start, exponents.begin() + end}, false, hard_exp);
    check_sincos(check, {phases.begin() + start, phases.begin() + end}, false, hard_sincos);
  }
  check_hard(check, hard_exp, hard_sincos);
  std::cout << check.summary();
  check.expect_no_mismatch("random arguments");
}

TEST(ExactMath, DomainEdges) {
  ExactMathCheck check;
  ExpCases hard_exp;
  SincosCases hard_sincos;
  check_exp(check, edge_exponents(), true, hard_exp);
  check_sincos(check, edge_phases(), true, hard_sincos);
  check.expect_no_mismatch("the domains' edges");
}

TEST(ExactMath, NanOutsideTheDomains) {
  ExactMathCheck check;
  const std::vector<double> exponents = outside_exponents();
  const ExpCases exp{exponents, std::vector<double>(exponents.size(), not_a_number)};
  ExpCases undecided_exp;
  check.exp(exp, undecided_exp);
  check.accurate_exp(exp);
  const std::vector<double> phases = outside_phases();
  const std::vector<double> nans(phases.size(), not_a_number);
  const SincosCases sincos{phases, nans, nans};
  SincosCases undecided_sincos;
  check.sincos(sincos, undecided_sincos);
  check.accurate_sincos(sincos);
  check.expect_no_mismatch("arguments outside the domains");
}

// Sines of the zeros keep their sign, and the oracle agrees.
TEST(ExactMath, SignedZeros) {
  MpfrOracle mpfr;
  Rounded sine;
  Rounded cosine;
  mpfr.sincos(-0.0, sine, cosine);
  EXPECT_TRUE(std::signbit(sine.value));
  EXPECT_EQ(cosine.value, 1.0);
  EXPECT_EQ(mpfr.exp(-0.0).value, 1.0);
}

TEST(ExactMath, SampleOfTheBankArguments) { check_bank_arguments(97); }

TEST(ExactMath, RandomArguments) { check_random_arguments(100000); }

TEST(SlowExactMath, EveryBankArgumentAtTheCommonRates) { check_bank_arguments(1); }

// Five million in each domain.
TEST(SlowExactMath, TenMillionRandomArguments) { check_random_arguments(5000000); }

}  // namespace
