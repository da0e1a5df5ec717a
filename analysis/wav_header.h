// The header of "a.wav": where its samples are, how they are stored and at
// which rate.
#pragma once

#include <cstdint>

#include "win32.h"

struct WavHeader {
  std::uint32_t sample_rate;      // as stored; the sweep reads it as signed
  std::uint16_t format_tag;       // an extensible format's sub-format where it has one
  std::uint16_t channels;         // as stored, 0 included
  std::uint16_t bits_per_sample;  // 0 when the format body is too short to hold it
  std::uint64_t data_offset;      // file offset of the first sample byte
  std::uint64_t data_size;  // bytes of sample data announced, not yet checked against the file
};

// Reads the header of an open file of `file_size` bytes. Never fails: a
// missing header reads as zeros.
//
// The canonical 44-byte layout is read with three fixed reads: 12 bytes RIFF
// header, 24 bytes format chunk (format at file offsets 20..35), 8 bytes data
// chunk header (data size at offset 40); the samples follow at offset 44.
// The RIFF identifiers themselves are deliberately not checked.
// Files whose bytes 36..39 are not "data" (an 18-byte format chunk, "fact",
// "LIST" or "ds64" chunks) have their chunk list walked to the first "data"
// chunk; if there is none, the fixed offsets hold.
WavHeader read_wav_header(HANDLE file, std::uint64_t file_size);
