#include "mpfr_oracle.h"

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// 128 bits: the distance to a midpoint is known to 2^-75 ulp, and the value
// rounded from 128 bits to 53 is the correctly rounded one unless the 128-bit
// value is itself a midpoint (then it is computed again at 53 bits).
constexpr mpfr_prec_t wide_bits = 128;

}  // namespace

struct MpfrOracle::State {
  mpfr_t x, wide, wide_cos, midpoint, distance, narrow;
  State() {
    mpfr_inits2(wide_bits, x, wide, wide_cos, midpoint, distance, static_cast<mpfr_ptr>(nullptr));
    mpfr_init2(narrow, 53);
  }
  ~State() {
    mpfr_clears(x, wide, wide_cos, midpoint, distance, static_cast<mpfr_ptr>(nullptr));
    mpfr_clear(narrow);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Rounds `exact` (a 128-bit value of f at x) to a double; `recompute`
  // evaluates f at 53 bits, to nearest, into `narrow` for the rare 128-bit
  // value that is a midpoint.
  template <typename Recompute>
  Rounded round(mpfr_t exact, Recompute recompute) {
    if (!mpfr_number_p(exact)) return {mpfr_get_d(exact, MPFR_RNDN), 0.0};
    const double value = mpfr_get_d(exact, MPFR_RNDN);
    // The gap between `value` and its neighbour on the exact value's side.
    mpfr_set_d(midpoint, value, MPFR_RNDN);
    const int side = mpfr_cmp(exact, midpoint);
    if (side == 0) return {value, 0.5};
    const double neighbour =
        std::nextafter(value, side > 0 ? std::numeric_limits<double>::infinity()
                                       : -std::numeric_limits<double>::infinity());
    const double gap = std::fabs(neighbour - value);  // exact: a power of two
    mpfr_add_d(midpoint, midpoint, side > 0 ? gap / 2 : -gap / 2, MPFR_RNDN);  // exact
    mpfr_sub(distance, exact, midpoint, MPFR_RNDN);
    if (mpfr_zero_p(distance)) {
      recompute();
      return {mpfr_get_d(narrow, MPFR_RNDN), 0.0};
    }
    return {value, std::fabs(mpfr_get_d(distance, MPFR_RNDN)) / gap};
  }
};

MpfrOracle::MpfrOracle() : state_(new State) {}
MpfrOracle::~MpfrOracle() { delete state_; }

Rounded MpfrOracle::exp(double x) {
  State& s = *state_;
  mpfr_set_d(s.x, x, MPFR_RNDN);
  mpfr_exp(s.wide, s.x, MPFR_RNDN);
  return s.round(s.wide, [&] { mpfr_exp(s.narrow, s.x, MPFR_RNDN); });
}

void MpfrOracle::sincos(double x, Rounded& sine, Rounded& cosine) {
  State& s = *state_;
  mpfr_set_d(s.x, x, MPFR_RNDN);
  mpfr_sin_cos(s.wide, s.wide_cos, s.x, MPFR_RNDN);
  sine = s.round(s.wide, [&] { mpfr_sin(s.narrow, s.x, MPFR_RNDN); });
  cosine = s.round(s.wide_cos, [&] { mpfr_cos(s.narrow, s.x, MPFR_RNDN); });
}

double MpfrOracle::pow(double base, double exponent) {
  State& s = *state_;
  mpfr_set_d(s.x, base, MPFR_RNDN);
  mpfr_set_d(s.wide, exponent, MPFR_RNDN);
  mpfr_pow(s.narrow, s.x, s.wide, MPFR_RNDN);
  return mpfr_get_d(s.narrow, MPFR_RNDN);
}

double MpfrOracle::log(double x) {
  State& s = *state_;
  mpfr_set_d(s.x, x, MPFR_RNDN);
  mpfr_log(s.narrow, s.x, MPFR_RNDN);
  return mpfr_get_d(s.narrow, MPFR_RNDN);
}

ExpCases mpfr_exp_cases(const std::vector<double>& x, ExpCases& hard) {
  MpfrOracle mpfr;
  ExpCases cases{x, std::vector<double>(x.size())};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const Rounded exp = mpfr.exp(x[i]);
    cases.expected[i] = exp.value;
    if (exp.midpoint_distance_ulps < hard_midpoint_distance_ulps) {
      hard.x.push_back(x[i]);
      hard.expected.push_back(exp.value);
    }
  }
  return cases;
}

SincosCases mpfr_sincos_cases(const std::vector<double>& x, SincosCases& hard) {
  MpfrOracle mpfr;
  SincosCases cases{x, std::vector<double>(x.size()), std::vector<double>(x.size())};
  for (std::size_t i = 0; i < x.size(); ++i) {
    Rounded sine;
    Rounded cosine;
    mpfr.sincos(x[i], sine, cosine);
    cases.sine[i] = sine.value;
    cases.cosine[i] = cosine.value;
    if (std::min(sine.midpoint_distance_ulps, cosine.midpoint_distance_ulps) <
        hard_midpoint_distance_ulps) {
      hard.x.push_back(x[i]);
      hard.sine.push_back(sine.value);
      hard.cosine.push_back(cosine.value);
    }
  }
  return cases;
}
