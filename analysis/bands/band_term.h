// One term of a band's sum, shared by every evaluation of the bank so that
// all of them give the same bits:
//   u = (k / sr) / T                       offset in periods
//   g = (1 / sqrt(2 pi)) * exp(-0.5 * u^2)  envelope
//   theta = 2 pi * u                       phase
//   w = g * x,  re = re + w * cos(theta),  im = im + w * sin(theta)
// exp, sin and cos are the correctly rounded ones (exact_math.h), so a term
// is the same on every machine.
#pragma once

#include <cmath>
#include <cstdint>

#include "band_bank.h"
#include "exact_math.h"

struct BandTerm {
  double envelope;
  double cos_phase;
  double sin_phase;
};

// The arguments of exp and sincos at offset u, and the envelope from exp's
// value, as every term forms them. Distances stay below 2^53, so they
// convert to double exactly.
inline double offset_in_periods(double distance, double sample_rate, double period_s) {
  return (distance / sample_rate) / period_s;
}
inline double envelope_exponent(double u) { return -0.5 * (u * u); }
inline double term_phase(double u) { return two_pi * u; }
inline double envelope_from(double exp_value) { return (1.0 / std::sqrt(two_pi)) * exp_value; }

// The term at offset +distance (distance >= 0).
inline BandTerm band_term_at_distance(std::int64_t distance, double sample_rate, double period_s) {
  const double u = offset_in_periods(static_cast<double>(distance), sample_rate, period_s);
  double sine;
  double cosine;
  exact_sincos(term_phase(u), sine, cosine);
  return {envelope_from(exact_exp(envelope_exponent(u))), cosine, sine};
}

// The term at the opposite offset: u changes sign exactly, so u^2 and the
// envelope are the same bits; cos is even and sin odd, and rounding to
// nearest is symmetric, so these are also the correctly rounded cos and sin
// at the negative phase (a test checks every term against MPFR). The phase
// functions then only see phases >= 0.
inline BandTerm mirrored(const BandTerm& term) {
  return {term.envelope, term.cos_phase, -term.sin_phase};
}

inline BandTerm band_term(std::int64_t k, double sample_rate, double period_s) {
  return k < 0 ? mirrored(band_term_at_distance(-k, sample_rate, period_s))
               : band_term_at_distance(k, sample_rate, period_s);
}

// Adds one term for a sample x: a double, or several columns' lanes of a
// vector type with element-wise * and +. Two products and two sums, each
// rounded on its own (the build forbids fused multiply-adds).
template <typename Lanes>
inline void add_term(Lanes& re, Lanes& im, const Lanes& envelope, const Lanes& cos_phase,
                     const Lanes& sin_phase, const Lanes& x) {
  const Lanes w = envelope * x;
  re = re + w * cos_phase;
  im = im + w * sin_phase;
}

// out = (1 / sqrt(T)) * sqrt(re^2 + im^2)
inline double band_magnitude(double re, double im, double period_s) {
  return (1.0 / std::sqrt(period_s)) * std::sqrt(re * re + im * im);
}
