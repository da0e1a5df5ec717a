// MPFR as the tests' oracle: the correctly rounded double (53 bits, to
// nearest, ties to even) of e^x, sin x, cos x, 2^y and ln x at a double
// argument, and how near the exact value lies to a rounding boundary; the
// exact values enclosed at many more bits; and numbers of any precision for
// the checks that compute with them. The tests' one wrapper of MPFR. Linux
// only (MPFR is a dependency of the tests alone).
#pragma once

#include <mpfr.h>

#include <vector>

#include "exact_math_check.h"

// A number of `bits` bits, for MPFR's own functions through get().
class MpfrNumber {
 public:
  explicit MpfrNumber(mpfr_prec_t bits) { mpfr_init2(value_, bits); }
  ~MpfrNumber() { mpfr_clear(value_); }
  MpfrNumber(const MpfrNumber&) = delete;
  MpfrNumber& operator=(const MpfrNumber&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// A correctly rounded value and the distance, in ulps of the result, from
// the exact value to the nearest midpoint between two doubles: 0.5 when the
// exact value is a double, near 0 when its rounding is hard to decide.
struct Rounded {
  double value;
  double midpoint_distance_ulps;
};

class MpfrOracle {
 public:
  MpfrOracle();
  ~MpfrOracle();
  MpfrOracle(const MpfrOracle&) = delete;
  MpfrOracle& operator=(const MpfrOracle&) = delete;

  Rounded exp(double x);
  void sincos(double x, Rounded& sine, Rounded& cosine);
  void sincos_values(double x, double& sine, double& cosine);  // the values alone
  double pow(double base, double exponent);
  double log(double x);

 private:
  struct State;
  State* state_;
};

// The exact e^x, sin x or cos x at x (or pi/2, whatever x) rounded down into
// `below` and up into `above`, at their precisions: it lies in [below, above].
enum class MpfrFunction { exp, sin, cos, half_pi };
void mpfr_enclose(MpfrFunction f, double x, MpfrNumber& below, MpfrNumber& above);

// A fast path whose rounding test has a margin of 2^-68 relative (2^-15 ulp
// or more) sends the accurate path the arguments whose exact value lies about
// that near a midpoint; these are the arguments within 2^-12 ulp, with room.
inline constexpr double hard_midpoint_distance_ulps = 0x1p-12;

// MPFR's values at x; the arguments whose rounding is hard (of sin or cos,
// for sincos) are added to `hard` as well.
ExpCases mpfr_exp_cases(const std::vector<double>& x, ExpCases& hard);
SincosCases mpfr_sincos_cases(const std::vector<double>& x, SincosCases& hard);
