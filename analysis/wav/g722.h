// G.722 (7 kHz audio in 64 kbit/s) decoding, as WAV stores it under tag
// 0x028F: one byte per pair of 16 kHz samples, the lower sub-band's 6-bit
// code in bits 0-5 and the higher sub-band's 2-bit code in bits 6-7 (the
// 64 kbit/s mode; no block headers). The state runs from the first byte of
// the data to the last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One sub-band's ADPCM decoder state, named as G.722 names it (lower band:
// SL, SZL, RLT1/2, AL1/2, PLT1/2, DLT1..6, BL1..6, NBL, DETL; the higher
// band the same with H).
struct G722Band {
  int s = 0;                       // signal estimate
  int sz = 0;                      // zero section's part of it
  int r1 = 0, r2 = 0;              // reconstructed signal, delayed 1 and 2
  int a1 = 0, a2 = 0;              // pole section coefficients
  int p1 = 0, p2 = 0;              // partially reconstructed signal, delayed
  std::array<int, 6> d{};          // quantized differences, delayed 1..6
  std::array<int, 6> b{};          // zero section coefficients
  int nb = 0;                      // logarithmic scale factor
  int det;                         // scale factor (from nb; set at the start below)
};

// Value-initialised = the start of a stream (the reset state of G.722).
struct G722State {
  static constexpr int qmf_taps = 12;         // each half of the 24-tap receive QMF
  static constexpr int qmf_padded_taps = 16;  // see g722.cpp

  G722Band lower{.det = 32};       // SCALEL of NBL = 0
  G722Band higher{.det = 8};       // SCALEH of NBH = 0
  // The receive QMF's delay line: XD (lower - higher) and XS (lower +
  // higher), each kept twice over so the 12 newest are contiguous, newest
  // first, from qmf_at.
  std::array<std::int16_t, qmf_taps + qmf_padded_taps> xd{};
  std::array<std::int16_t, qmf_taps + qmf_padded_taps> xs{};
  int qmf_at = 0;                  // where the newest pair goes, 0..11
};

// Decodes one byte into its two 16 kHz output samples, oldest first.
void g722_decode_byte(G722State& state, unsigned char code, std::int16_t* samples);

// Decodes `count` bytes into 2 * count samples.
void g722_decode(G722State& state, const unsigned char* bytes, std::size_t count,
                 std::int16_t* samples);
