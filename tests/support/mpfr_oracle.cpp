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
  MpfrNumber x{wide_bits}, wide{wide_bits}, wide_cos{wide_bits}, midpoint{wide_bits},
      distance{wide_bits}, narrow{53};

  // Rounds `exact` (a 128-bit value of f at x) to a double; `recompute`
  // evaluates f at 53 bits, to nearest, into `narrow` for the rare 128-bit
  // value that is a midpoint.
  template <typename Recompute>
  Rounded round(mpfr_ptr exact, Recompute recompute) {
    if (!mpfr_number_p(exact)) return {mpfr_get_d(exact, MPFR_RNDN), 0.0};
    const double value = mpfr_get_d(exact, MPFR_RNDN);
    // The gap between `value` and its neighbour on the exact value's side.
    mpfr_set_d(midpoint.get(), value, MPFR_RNDN);
    const int side = mpfr_cmp(exact, midpoint.get());
    if (side == 0) return {value, 0.5};
    const double neighbour =
        std::nextafter(value, side > 0 ? std::numeric_limits<double>::infinity()
                                       : -std::numeric_limits<double>::infinity());
    const double gap = std::fabs(neighbour - value);  // exact: a power of two
    mpfr_add_d(midpoint.get(), midpoint.get(), side > 0 ? gap / 2 : -gap / 2, MPFR_RNDN);  // exact
    mpfr_sub(distance.get(), exact, midpoint.get(), MPFR_RNDN);
    if (mpfr_zero_p(distance.get())) {
      recompute();
      return {mpfr_get_d(narrow.get(), MPFR_RNDN), 0.0};
    }
    return {value, std::fabs(mpfr_get_d(distance.get(), MPFR_RNDN)) / gap};
  }
};

MpfrOracle::MpfrOracle() : state_(new State) {}
MpfrOracle::~MpfrOracle() { delete state_; }

Rounded MpfrOracle::exp(double x) {
  State& s = *state_;
  mpfr_set_d(s.x.get(), x, MPFR_RNDN);
  mpfr_exp(s.wide.get(), s.x.get(), MPFR_RNDN);
  return s.round(s.wide.get(), [&] { mpfr_exp(s.narrow.get(), s.x.get(), MPFR_RNDN); });
}

void MpfrOracle::sincos(double x, Rounded& sine, Rounded& cosine) {
  State& s = *state_;
  mpfr_set_d(s.x.get(), x, MPFR_RNDN);
  mpfr_sin_cos(s.wide.get(), s.wide_cos.get(), s.x.get(), MPFR_RNDN);
  sine = s.round(s.wide.get(), [&] { mpfr_sin(s.narrow.get(), s.x.get(), MPFR_RNDN); });
  cosine = s.round(s.wide_cos.get(), [&] { mpfr_cos(s.narrow.get(), s.x.get(), MPFR_RNDN); });
}

void MpfrOracle::sincos_values(double x, double& sine, double& cosine) {
  Rounded s;
  Rounded c;
  sincos(x, s, c);
  sine = s.value;
  cosine = c.value;
}

double MpfrOracle::pow(double base, double exponent) {
  State& s = *state_;
  mpfr_set_d(s.x.get(), base, MPFR_RNDN);
  mpfr_set_d(s.wide.get(), exponent, MPFR_RNDN);
  mpfr_pow(s.narrow.get(), s.x.get(), s.wide.get(), MPFR_RNDN);
  return mpfr_get_d(s.narrow.get(), MPFR_RNDN);
}

double MpfrOracle::log(double x) {
  State& s = *state_;
  mpfr_set_d(s.x.get(), x, MPFR_RNDN);
  mpfr_log(s.narrow.get(), s.x.get(), MPFR_RNDN);
  return mpfr_get_d(s.narrow.get(), MPFR_RNDN);
}

void mpfr_enclose(MpfrFunction f, double x, MpfrNumber& below, MpfrNumber& above) {
  MpfrNumber argument(53);
  mpfr_set_d(argument.get(), x, MPFR_RNDN);
  for (const mpfr_rnd_t rounding : {MPFR_RNDD, MPFR_RNDU}) {
    const mpfr_ptr out = rounding == MPFR_RNDD ? below.get() : above.get();
    switch (f) {
      case MpfrFunction::exp: mpfr_exp(out, argument.get(), rounding); break;
      case MpfrFunction::sin: mpfr_sin(out, argument.get(), rounding); break;
      case MpfrFunction::cos: mpfr_cos(out, argument.get(), rounding); break;
      case MpfrFunction::half_pi:
        mpfr_const_pi(out, rounding);
        mpfr_div_2ui(out, out, 1, rounding);  // exact
        break;
    }
  }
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
