#include "exact_math_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>

#include "exact_math.h"
#include "exact_math_accurate.h"
#include "exact_math_variants.h"

namespace {

// Lanes are called on runs of this many arguments: not a multiple of any
// vector width, so every variant's tail is exercised.
constexpr std::size_t run_length = 4093;
constexpr int examples_kept = 5;

bool same_bits(double got, double expected) {
  if (std::isnan(expected)) return std::isnan(got);
  return std::memcmp(&got, &expected, sizeof got) == 0;
}

// How far apart two doubles are: in ulps when both are numbers of the same
// sign.
std::string apart(double a, double b) {
  if (std::isnan(a) || std::isnan(b) || std::signbit(a) != std::signbit(b))
    return "other sign or NaN";
  std::uint64_t ia;
  std::uint64_t ib;
  std::memcpy(&ia, &a, sizeof a);
  std::memcpy(&ib, &b, sizeof b);
  return std::to_string(ia > ib ? ia - ib : ib - ia) + " ulps";
}

template <typename Lanes>
void in_runs(std::size_t count, Lanes lanes) {
  for (std::size_t start = 0; start < count; start += run_length) {
    lanes(start, static_cast<int>(std::min(run_length, count - start)));
  }
}

}  // namespace

void ExactMathCheck::compare(const std::string& function, const std::vector<double>& x,
                             const std::vector<double>& got, const std::vector<double>& expected) {
  Tally& tally = tallies_[function];
  tally.compared += static_cast<std::int64_t>(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (same_bits(got[i], expected[i])) continue;
    if (++tally.mismatched <= examples_kept) {
      char line[200];
      std::snprintf(line, sizeof line, "\n  x = %a (%.17g): got %a, expected %a (%s)", x[i], x[i],
                    got[i], expected[i], apart(got[i], expected[i]).c_str());
      tally.examples += line;
    }
  }
}

void ExactMathCheck::exp(const ExpCases& cases, ExpCases& undecided) {
  const std::vector<double>& x = cases.x;
  const std::vector<double>& expected = cases.expected;
  std::vector<double> got(x.size());
  std::unique_ptr<bool[]> decided(new bool[x.size()]);
  in_runs(x.size(), [&](std::size_t start, int count) {
    exp_lanes_fast_only_portable(x.data() + start, got.data() + start, decided.get() + start,
                                 count);
  });
  ExpCases fast;
  std::vector<double> fast_got;
  for (std::size_t i = 0; i < x.size(); ++i) {
    ExpCases& to = decided[i] ? fast : undecided;
    to.x.push_back(x[i]);
    to.expected.push_back(expected[i]);
    if (decided[i]) fast_got.push_back(got[i]);
  }
  compare("fast path alone, decided exp lanes", fast.x, fast_got, fast.expected);

  for (std::size_t i = 0; i < x.size(); ++i) got[i] = exact_exp(x[i]);
  compare("exact_exp", x, got, expected);
  for (const ExactMathVariant& variant : exact_math_variants_here()) {
    std::fill(got.begin(), got.end(), 0.0);
    in_runs(x.size(), [&](std::size_t start, int count) {
      variant.exp(x.data() + start, got.data() + start, count);
    });
    compare(std::string(variant.name) + " exp lanes", x, got, expected);
  }
}

void ExactMathCheck::sincos(const SincosCases& cases, SincosCases& undecided) {
  const std::vector<double>& x = cases.x;
  const std::vector<double>& sine = cases.sine;
  const std::vector<double>& cosine = cases.cosine;
  std::vector<double> got_sine(x.size());
  std::vector<double> got_cosine(x.size());
  std::unique_ptr<bool[]> decided(new bool[x.size()]);
  in_runs(x.size(), [&](std::size_t start, int count) {
    sincos_lanes_fast_only_portable(x.data() + start, got_sine.data() + start,
                                    got_cosine.data() + start, decided.get() + start, count);
  });
  SincosCases fast, fast_got;
  for (std::size_t i = 0; i < x.size(); ++i) {
    SincosCases& to = decided[i] ? fast : undecided;
    to.x.push_back(x[i]);
    to.sine.push_back(sine[i]);
    to.cosine.push_back(cosine[i]);
    if (!decided[i]) continue;
    fast_got.sine.push_back(got_sine[i]);
    fast_got.cosine.push_back(got_cosine[i]);
  }
  compare("fast path alone, decided sin lanes", fast.x, fast_got.sine, fast.sine);
  compare("fast path alone, decided cos lanes", fast.x, fast_got.cosine, fast.cosine);

  for (std::size_t i = 0; i < x.size(); ++i) exact_sincos(x[i], got_sine[i], got_cosine[i]);
  compare("exact_sincos sin", x, got_sine, sine);
  compare("exact_sincos cos", x, got_cosine, cosine);
  for (const ExactMathVariant& variant : exact_math_variants_here()) {
    std::fill(got_sine.begin(), got_sine.end(), 0.0);
    std::fill(got_cosine.begin(), got_cosine.end(), 0.0);
    in_runs(x.size(), [&](std::size_t start, int count) {
      variant.sincos(x.data() + start, got_sine.data() + start, got_cosine.data() + start, count);
    });
    compare(std::string(variant.name) + " sincos lanes sin", x, got_sine, sine);
    compare(std::string(variant.name) + " sincos lanes cos", x, got_cosine, cosine);
  }
}

void ExactMathCheck::accurate_exp(const ExpCases& cases) {
  const std::vector<double>& x = cases.x;
  std::vector<double> got(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) got[i] = ::accurate_exp(x[i]);
  compare("accurate_exp", x, got, cases.expected);
}

void ExactMathCheck::accurate_sincos(const SincosCases& cases) {
  const std::vector<double>& x = cases.x;
  std::vector<double> got_sine(x.size());
  std::vector<double> got_cosine(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) ::accurate_sincos(x[i], got_sine[i], got_cosine[i]);
  compare("accurate_sincos sin", x, got_sine, cases.sine);
  compare("accurate_sincos cos", x, got_cosine, cases.cosine);
}

void ExactMathCheck::expect_no_mismatch(const std::string& what) const {
  for (const auto& [function, tally] : tallies_) {
    EXPECT_EQ(tally.mismatched, 0)
        << function << ": " << tally.mismatched << " of " << tally.compared << " values differ on "
        << what << tally.examples;
  }
}

std::string ExactMathCheck::summary() const {
  std::string text;
  for (const auto& [function, tally] : tallies_) {
    text += function + ": " + std::to_string(tally.mismatched) + " of " +
            std::to_string(tally.compared) + " differ\n";
  }
  return text;
}
