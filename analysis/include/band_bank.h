// The fixed bank of bands: Gaussian-windowed complex sinusoids, a quarter
// semitone apart, one period of standard deviation each.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

inline constexpr int BAND_COUNT = 240;
inline constexpr double base_frequency_hz = 110.0;
inline constexpr double cents_per_band = 25.0;
inline constexpr double cents_per_octave = 1200.0;
inline constexpr double envelope_cutoff =
    0.01;  // the wavelet ends where the envelope is 1 % of its peak
inline constexpr double two_pi = 2.0 * std::numbers::pi;

// f(i) = 2^(i * 25 / 1200) * 110 Hz, as the doubles
// RN(RN(2^RN(i * 25 / 1200)) * 110): the power correctly rounded at its double
// argument, then the double product. Constants, so that no run calls pow;
// printed by tests/bands/print_band_constants.cpp (MPFR), and a test checks them.
// clang-format off
inline constexpr double band_frequencies_hz[BAND_COUNT] = {
    0x1.b8p+6,              0x1.be6662f3750dbp+6,   0x1.c4e49a9b84b7fp+6,   0x1.cb7affb4ce392p+6,
    0x1.d229ec465c8a2p+6,   0x1.d8f1bba674bd8p+6,   0x1.dfd2ca7f7640bp+6,   0x1.e6cd76d4cd449p+6,
    0x1.ede22007f791ap+6,   0x1.f51126dd9c0dp+6,    0x1.fc5aed82b532bp+6,   0x1.01dfebc8e7661p+7,
    0x1.05a0250c2b956p+7,   0x1.096e55ce02183p+7,   0x1.0d4ab21026361p+7,   0x1.11356e95fa4cdp+7,
    0x1.152ec0e758e6fp+7,   0x1.1936df53704e5p+7,   0x1.1d4e00f3a8c3ap+7,   0x1.21745dae95813p+7,
    0x1.25aa2e3af0b21p+7,   0x1.29efac22a2853p+7,   0x1.2e4511c5d3878p+7,   0x1.32aa9a5e0a6d3p+7,
    0x1.3720820155764p+7,   0x1.3ba705a57f98bp+7,   0x1.403e6323519c5p+7,   0x1.44e6d939df55p+7,
    0x1.49a0a791e127bp+7,   0x1.4e6c0ec11a093p+7,   0x1.5349504dca23cp+7,   0x1.5838aeb22e541p+7,
    0x1.5d3a6d600cabcp+7,   0x1.624ed0c44e2bcp+7,   0x1.67761e4aa5e63p+7,   0x1.6cb09c6145ba8p+7,
    0x1.71fe927ca0de9p+7,   0x1.7760491b3c676p+7,   0x1.7cd609c98e066p+7,   0x1.82601f25e92fep+7,
    0x1.87fed4e47adffp+7,   0x1.8db277d35434fp+7,   0x1.937b55de84164p+7,   0x1.9959be14401f7p+7,
    0x1.9f4e00a91d08ep+7,   0x1.a5586efc56c7bp+7,   0x1.ab795b9c289e7p+7,   0x1.b1b11a4a355b7p+7,
    0x1.b8p+7,              0x1.be6662f3750d9p+7,   0x1.c4e49a9b84b7fp+7,   0x1.cb7affb4ce392p+7,
    0x1.d229ec465c8a2p+7,   0x1.d8f1bba674bd8p+7,   0x1.dfd2ca7f7640bp+7,   0x1.e6cd76d4cd447p+7,
    0x1.ede22007f791ap+7,   0x1.f51126dd9c0dp+7,    0x1.fc5aed82b532bp+7,   0x1.01dfebc8e7661p+8,
    0x1.05a0250c2b956p+8,   0x1.096e55ce02183p+8,   0x1.0d4ab21026361p+8,   0x1.11356e95fa4cdp+8,
    0x1.152ec0e758e6fp+8,   0x1.1936df53704e5p+8,   0x1.1d4e00f3a8c3ap+8,   0x1.21745dae95812p+8,
    0x1.25aa2e3af0b21p+8,   0x1.29efac22a2853p+8,   0x1.2e4511c5d3878p+8,   0x1.32aa9a5e0a6d3p+8,
    0x1.3720820155764p+8,   0x1.3ba705a57f98bp+8,   0x1.403e6323519c6p+8,   0x1.44e6d939df55p+8,
    0x1.49a0a791e127bp+8,   0x1.4e6c0ec11a093p+8,   0x1.5349504dca23cp+8,   0x1.5838aeb22e54p+8,
    0x1.5d3a6d600cabcp+8,   0x1.624ed0c44e2bcp+8,   0x1.67761e4aa5e62p+8,   0x1.6cb09c6145ba8p+8,
    0x1.71fe927ca0de9p+8,   0x1.7760491b3c676p+8,   0x1.7cd609c98e067p+8,   0x1.82601f25e92fep+8,
    0x1.87fed4e47adffp+8,   0x1.8db277d35435p+8,    0x1.937b55de84164p+8,   0x1.9959be14401f6p+8,
    0x1.9f4e00a91d08ep+8,   0x1.a5586efc56c7bp+8,   0x1.ab795b9c289e7p+8,   0x1.b1b11a4a355b7p+8,
    0x1.b8p+8,              0x1.be6662f3750dbp+8,   0x1.c4e49a9b84b7ep+8,   0x1.cb7affb4ce392p+8,
    0x1.d229ec465c8a2p+8,   0x1.d8f1bba674bd6p+8,   0x1.dfd2ca7f7640bp+8,   0x1.e6cd76d4cd449p+8,
    0x1.ede22007f7918p+8,   0x1.f51126dd9c0dp+8,    0x1.fc5aed82b532dp+8,   0x1.01dfebc8e766p+9,
    0x1.05a0250c2b956p+9,   0x1.096e55ce02184p+9,   0x1.0d4ab2102636p+9,    0x1.11356e95fa4cdp+9,
    0x1.152ec0e758e6fp+9,   0x1.1936df53704e5p+9,   0x1.1d4e00f3a8c3ap+9,   0x1.21745dae95813p+9,
    0x1.25aa2e3af0b2p+9,    0x1.29efac22a2853p+9,   0x1.2e4511c5d3879p+9,   0x1.32aa9a5e0a6d3p+9,
    0x1.3720820155764p+9,   0x1.3ba705a57f98cp+9,   0x1.403e6323519c5p+9,   0x1.44e6d939df55p+9,
    0x1.49a0a791e127cp+9,   0x1.4e6c0ec11a092p+9,   0x1.5349504dca23cp+9,   0x1.5838aeb22e541p+9,
    0x1.5d3a6d600cabcp+9,   0x1.624ed0c44e2bcp+9,   0x1.67761e4aa5e63p+9,   0x1.6cb09c6145ba8p+9,
    0x1.71fe927ca0de9p+9,   0x1.7760491b3c677p+9,   0x1.7cd609c98e066p+9,   0x1.82601f25e92fep+9,
    0x1.87fed4e47aep+9,     0x1.8db277d35434fp+9,   0x1.937b55de84164p+9,   0x1.9959be14401f7p+9,
    0x1.9f4e00a91d08ep+9,   0x1.a5586efc56c7bp+9,   0x1.ab795b9c289e8p+9,   0x1.b1b11a4a355b6p+9,
    0x1.b8p+9,              0x1.be6662f3750dbp+9,   0x1.c4e49a9b84b7ep+9,   0x1.cb7affb4ce392p+9,
    0x1.d229ec465c8a2p+9,   0x1.d8f1bba674bd6p+9,   0x1.dfd2ca7f7640bp+9,   0x1.e6cd76d4cd449p+9,
    0x1.ede22007f7918p+9,   0x1.f51126dd9c0dp+9,    0x1.fc5aed82b532dp+9,   0x1.01dfebc8e766p+10,
    0x1.05a0250c2b956p+10,  0x1.096e55ce02184p+10,  0x1.0d4ab2102636p+10,   0x1.11356e95fa4cdp+10,
    0x1.152ec0e758e6fp+10,  0x1.1936df53704e5p+10,  0x1.1d4e00f3a8c3ap+10,  0x1.21745dae95813p+10,
    0x1.25aa2e3af0b2p+10,   0x1.29efac22a2853p+10,  0x1.2e4511c5d3879p+10,  0x1.32aa9a5e0a6d3p+10,
    0x1.3720820155764p+10,  0x1.3ba705a57f98cp+10,  0x1.403e6323519c5p+10,  0x1.44e6d939df55p+10,
    0x1.49a0a791e127cp+10,  0x1.4e6c0ec11a092p+10,  0x1.5349504dca23cp+10,  0x1.5838aeb22e541p+10,
    0x1.5d3a6d600cabcp+10,  0x1.624ed0c44e2bcp+10,  0x1.67761e4aa5e63p+10,  0x1.6cb09c6145ba8p+10,
    0x1.71fe927ca0de9p+10,  0x1.7760491b3c677p+10,  0x1.7cd609c98e066p+10,  0x1.82601f25e92fep+10,
    0x1.87fed4e47aep+10,    0x1.8db277d35434fp+10,  0x1.937b55de84164p+10,  0x1.9959be14401f7p+10,
    0x1.9f4e00a91d08ep+10,  0x1.a5586efc56c7bp+10,  0x1.ab795b9c289e8p+10,  0x1.b1b11a4a355b6p+10,
    0x1.b8p+10,             0x1.be6662f3750d9p+10,  0x1.c4e49a9b84b81p+10,  0x1.cb7affb4ce392p+10,
    0x1.d229ec465c8ap+10,   0x1.d8f1bba674bdap+10,  0x1.dfd2ca7f7640bp+10,  0x1.e6cd76d4cd446p+10,
    0x1.ede22007f791cp+10,  0x1.f51126dd9c0dp+10,   0x1.fc5aed82b5329p+10,  0x1.01dfebc8e7662p+11,
    0x1.05a0250c2b956p+11,  0x1.096e55ce02182p+11,  0x1.0d4ab21026362p+11,  0x1.11356e95fa4cdp+11,
    0x1.152ec0e758e6fp+11,  0x1.1936df53704e6p+11,  0x1.1d4e00f3a8c3ap+11,  0x1.21745dae95812p+11,
    0x1.25aa2e3af0b22p+11,  0x1.29efac22a2853p+11,  0x1.2e4511c5d3878p+11,  0x1.32aa9a5e0a6d4p+11,
    0x1.3720820155764p+11,  0x1.3ba705a57f98ap+11,  0x1.403e6323519c7p+11,  0x1.44e6d939df55p+11,
    0x1.49a0a791e127ap+11,  0x1.4e6c0ec11a094p+11,  0x1.5349504dca23cp+11,  0x1.5838aeb22e54p+11,
    0x1.5d3a6d600cabdp+11,  0x1.624ed0c44e2bcp+11,  0x1.67761e4aa5e61p+11,  0x1.6cb09c6145ba9p+11,
    0x1.71fe927ca0de9p+11,  0x1.7760491b3c675p+11,  0x1.7cd609c98e068p+11,  0x1.82601f25e92fep+11,
    0x1.87fed4e47adfep+11,  0x1.8db277d354351p+11,  0x1.937b55de84164p+11,  0x1.9959be14401f5p+11,
    0x1.9f4e00a91d08fp+11,  0x1.a5586efc56c7bp+11,  0x1.ab795b9c289e5p+11,  0x1.b1b11a4a355b9p+11,
};
// clang-format on

// band in [0, BAND_COUNT).
inline double band_frequency_hz(int band) { return band_frequencies_hz[band]; }

// ln 0.01, correctly rounded at the double 0.01 (printed and checked as above).
inline constexpr double ln_envelope_cutoff = -0x1.26bb1bbb55515p+2;

// K = sqrt(-2 ln 0.01) ~ 3.034854: the wavelet's half-length in periods.
// sqrt is correctly rounded under IEEE 754.
inline double wavelet_reach_periods() { return std::sqrt(ln_envelope_cutoff * -2.0); }

// M = trunc(K * T * sr). |K * T * sr| < 0.03 * 2^31 for any 32-bit rate, so
// the conversion is in range.
inline std::int32_t wavelet_half_length(double reach_periods, double period_s, double sample_rate) {
  return static_cast<std::int32_t>(reach_periods * period_s * sample_rate);
}
