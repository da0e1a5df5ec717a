// The header of "a.wav": where its samples are and at which rate.
#pragma once

#include <cstdint>

#include "win32.h"

struct WavHeader {
  std::uint32_t sample_rate;  // as stored; the caller reads it as signed
  std::uint32_t data_size;    // bytes of sample data announced
};

// Reads the header of an open file and leaves the file positioned at the
// first sample byte. Never fails: a missing header reads as zeros.
//
// The canonical 44-byte layout is read with three fixed reads:
//   12 bytes RIFF header (ignored), 24 bytes format chunk (sample rate at
//   file offset 24), 8 bytes data chunk header (data size at offset 40);
//   the samples follow at offset 44.
// Format tag, channel count and bits per sample are deliberately ignored.
// Files whose bytes 36..39 are not "data" (an 18-byte format chunk, a "fact"
// or "LIST" chunk) have their chunk list walked to the first "data" chunk;
// if there is none, the fixed offsets hold.
WavHeader read_wav_header(HANDLE file);
