// The direct analysis as the tests' expectation, optionally recorded by one
// machine and read back by another.
//
// The tests that hold the column analysis and the sweep to the bits of
// analyse_bands spend most of their time in analyse_bands itself: under
// qemu, minutes per target. The cross legs therefore run the same tests
// natively first with TONMIRA_RECORD_DIRECT_BANDS=FILE, which writes every
// direct analysis they compute, and then under qemu with
// TONMIRA_RECORDED_DIRECT_BANDS=FILE, which reads them: there the column
// analysis and the sweep are held to the x86-64 direct analysis' bits, which the
// target's own must equal anyway (analyse_bands itself is checked on the
// target by the band analysis' tests). Inputs the record does not hold (a
// signal the target's libm rounds differently) are analysed here.
//
// Record, little-endian: key (64-bit hash of the samples' bits), center,
// count, sample_rate (32-bit each), then the BAND_COUNT magnitudes' bits.
#pragma once

#include <cstdint>

#include "analysis.h"

void direct_bands(const float* samples, std::int32_t center, std::int32_t count,
                  std::int32_t sample_rate, BandMagnitudes& out);
