// Yamaha ADPCM: the sample moves by (2 * magnitude + 1) / 8 of the step, up
// or down by the sign bit, and is held to 16 bits; the step then grows or
// shrinks by a factor that depends on the magnitude alone and is held to
// 127..24576, the range the Y8950 and YM2608 application manuals give.
#include "yamaha_adpcm.h"

#include <algorithm>
#include <array>

namespace {

// Step multipliers in 1/256 (the manuals' 0.9, 0.9, 0.9, 0.9, 1.2, 1.6,
// 2.0, 2.4), by magnitude.
constexpr std::array<int, 8> step_factors = {230, 230, 230, 230, 307, 409, 512, 614};
constexpr int min_step = 127;
constexpr int max_step = 24576;

// One code: the step and predictor of one channel, kept in registers by
// the loops below.
inline int decode_code(int& predictor, int& step, int nibble) {
  const int magnitude = nibble & 7;
  // step <= 24576, so the difference stays below 2^15 and no sum overflows.
  const int difference = ((2 * magnitude + 1) * step) >> 3;
  predictor = std::clamp((nibble & 8) != 0 ? predictor - difference : predictor + difference,
                         -32768, 32767);
  step = std::clamp((step * step_factors[magnitude]) >> 8, min_step, max_step);
  return predictor;
}

}  // namespace

std::int16_t yamaha_decode(YamahaState& state, int nibble) {
  return static_cast<std::int16_t>(decode_code(state.predictor, state.step, nibble & 0x0F));
}

void yamaha_decode_mono(YamahaState& state, const unsigned char* bytes, std::size_t count,
                        std::int16_t* samples) {
  int predictor = state.predictor;
  int step = state.step;
  for (std::size_t i = 0; i < count; ++i) {
    samples[2 * i] = static_cast<std::int16_t>(decode_code(predictor, step, bytes[i] & 0x0F));
    samples[2 * i + 1] = static_cast<std::int16_t>(decode_code(predictor, step, bytes[i] >> 4));
  }
  state = {predictor, step};
}

void yamaha_decode_stereo(YamahaState& left, YamahaState& right, const unsigned char* bytes,
                          std::size_t count, std::int16_t* samples) {
  int left_predictor = left.predictor;
  int left_step = left.step;
  int right_predictor = right.predictor;
  int right_step = right.step;
  for (std::size_t i = 0; i < count; ++i) {
    samples[2 * i] =
        static_cast<std::int16_t>(decode_code(left_predictor, left_step, bytes[i] & 0x0F));
    samples[2 * i + 1] =
        static_cast<std::int16_t>(decode_code(right_predictor, right_step, bytes[i] >> 4));
  }
  left = {left_predictor, left_step};
  right = {right_predictor, right_step};
}
