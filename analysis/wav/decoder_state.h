// What a stream codec carries from one block to the next: one of these per
// pass over the data, value-initialised at the data's start.
#pragma once

#include <array>

#include "g722.h"
#include "g726.h"
#include "gsm610.h"
#include "yamaha_adpcm.h"

struct DecoderState {
  GsmDecoderState gsm{};
  G726State g726{};
  G722State g722{};
  std::array<YamahaState, 2> yamaha{};  // a channel each
};
