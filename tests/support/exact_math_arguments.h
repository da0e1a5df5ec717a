// Arguments to try exp and sincos at: every argument the band bank forms at
// the common rates, the edges of the domains, and random arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact_math.h"  // the domains

// The common recording rates, 8 kHz to 192 kHz.
inline const std::vector<int> common_sample_rates = {8000,  11025, 16000, 22050,  32000, 44100,
                                                     48000, 88200, 96000, 176400, 192000};

// What the bank gives exp and sincos at each rate: the arguments at every
// offset of for_each_bank_offset (bank_offsets.h).
struct BankArguments {
  std::vector<double> exponents;  // -0.5 * u^2, sorted, each once
  std::vector<double> phases;     // 2 pi * u, sorted, each once
  std::int64_t term_count;        // every (rate, band, d), repeats included
};
BankArguments bank_arguments(const std::vector<int>& sample_rates);

// Every stride-th element, from the first.
std::vector<double> every_nth(const std::vector<double>& values, std::size_t stride);

// Inside the domains, where implementations go wrong: zeros, subnormals,
// the neighbours of 2^-27, 2^-53 and 2^-54 (where the first terms of the
// series stop mattering), the domain's ends, and the doubles nearest the
// reduction's boundaries (multiples of ln 2 / 512 for exp, of pi / 1024 for
// sincos, which include k pi / 2) with their neighbours.
std::vector<double> edge_exponents();
std::vector<double> edge_phases();

// Outside the domains (NaN, infinities, the ends' outer neighbours, the other
// sign): the functions give NaN there.
std::vector<double> outside_exponents();
std::vector<double> outside_phases();

// count arguments from a fixed seed: half uniform over the domain, half
// log-uniform in magnitude from 2^-70 to the domain's end (every binade alike).
std::vector<double> random_exponents(std::size_t count, std::uint64_t seed);
std::vector<double> random_phases(std::size_t count, std::uint64_t seed);
