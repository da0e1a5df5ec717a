// The stream codecs, whose predictor state runs from the data's first
// sample to its last: GSM 06.10, G.721, G.726, G.722 and Yamaha ADPCM.
// Each is a row of the codec table (sample_codecs.cpp) built from what is
// here: its block layout as the format chunk gives it (or what the format
// has that the codec does not allow), its decoder, and the frames a final
// block cut short still holds. The codecs themselves (gsm610.cpp, g726.cpp,
// g722.cpp, yamaha_adpcm.cpp) know nothing of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "wav_internal.h"

struct StreamLayout {
  std::uint32_t block_bytes = 0;
  std::int64_t frames_per_block = 0;
  std::uint32_t code_bits = 0;  // G.726 and G.721
  std::string refused;          // what the format has that the codec does not allow
};

struct StreamCodec {
  const char* name;  // as the stderr line names it
  StreamLayout (*layout)(const Format& format);
  void (*decode)(const Recording& recording, const unsigned char* bytes, std::size_t blocks,
                 float* out, DecoderState& state);
  // Frames held by the first `bytes` bytes of a block (bytes < block_bytes).
  std::int64_t (*partial_frames)(const Recording& recording, std::uint64_t bytes);
};

extern const StreamCodec gsm610_codec;
extern const StreamCodec g721_codec;
extern const StreamCodec g726_codec;
extern const StreamCodec g722_codec;
extern const StreamCodec yamaha_adpcm_codec;
