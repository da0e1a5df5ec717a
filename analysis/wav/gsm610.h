// GSM 06.10 full-rate speech decoding (RPE-LTP, 13 kbit/s), for WAV files
// in Microsoft's packing (format tag 0x0031): two 260-bit frames of 160
// samples in each 65-byte block. The codec knows nothing of files: the
// reader finds the blocks and keeps one state for the whole data chunk.
//
// Output is 16-bit linear with the three low bits zero (06.10's 13-bit
// samples, upscaled), bit for bit as the fixed-point decoder defines it.
// Every byte sequence decodes: each code is read with its own width, so no
// value is out of range, and a lag outside 40..120 keeps the previous one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The decoder's memory from one frame to the next, as 06.10 names it.
// A value-initialised state (GsmDecoderState{}) is the start of a stream.
struct GsmDecoderState {
  // drp[-120..-1]: the last 120 samples of the reconstructed short term
  // residual, which the long term synthesis filter reads back at lag Nr.
  std::array<std::int16_t, 120> drp{};
  // nrp: the last lag Nr in range, used when a frame's Nc is not; 40 at
  // the start of a stream.
  std::int16_t nrp = 40;
  // LARpp(j-1): the previous frame's decoded log area ratios, the start
  // point of this frame's interpolation.
  std::array<std::int16_t, 8> larpp{};
  // v[0..7]: the short term synthesis lattice's memory (its v[8] is
  // written each sample and never read, so it is not kept).
  std::array<std::int16_t, 8> v{};
  // msr: the de-emphasis filter's last output.
  std::int16_t msr = 0;
};

inline constexpr std::size_t gsm_frame_samples = 160;
inline constexpr std::size_t gsm_wav49_block_bytes = 65;
inline constexpr std::size_t gsm_wav49_block_samples = 2 * gsm_frame_samples;

// One 65-byte block (all 65 bytes are read) -> 320 samples, the first
// frame's 160 then the second's, carrying `state` from block to block.
void gsm_decode_wav49_block(GsmDecoderState& state, const unsigned char* block,
                            std::int16_t* samples);
