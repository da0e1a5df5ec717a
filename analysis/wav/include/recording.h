// The reader's view for the program: open "a.wav", read frames, close it.
// Behind it: the container walk (wav_container.cpp), the encodings and
// their decoders (sample_codecs.cpp), the one loop that reads, decodes and
// mixes (sample_reader.cpp), and what those three share (wav_internal.h).
//
// Containers: RIFF, RIFX (big-endian, but ADPCM blocks stay little-endian
// as sox and libsndfile write them), RF64/BW64 and Sony Wave64.
// Encodings: integer PCM of 1..64 bits, IEEE float of 32 or 64 bits,
// G.711 A-law and mu-law, IMA and Microsoft ADPCM (blocks decoded alone),
// and the stream codecs, whose state runs from the first sample of the data
// to the last: GSM 06.10, G.721, G.726, G.722 and Yamaha ADPCM. Tag 0, and
// PCM or float of a width not listed, are read as 32-bit floats; every other
// tag is not decoded (a recording of no frames, `encoding` not_decoded).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32.h"

enum class SampleEncoding : std::uint8_t {
  not_decoded,  // a tag, or an ADPCM block layout, this reader does not decode
  float32,      // IEEE-754 single: also tag 0 and PCM or float of other widths
  float64,      // IEEE-754 double, rounded to the nearest float
  unsigned8,    // PCM of 1..8 bits: b -> (b - 128) / 128
  signed_pcm,   // PCM of 9..64 bits in 2..8 bytes: v -> v / 2^(8 bytes - 1)
  alaw,         // G.711 A-law byte -> 16-bit linear -> / 2^15
  mulaw,        // G.711 mu-law byte -> 16-bit linear -> / 2^15
  ima_adpcm,    // IMA ADPCM (tag 0x11) blocks -> 16-bit -> / 2^15
  ms_adpcm,     // Microsoft ADPCM (tag 0x02) blocks -> 16-bit -> / 2^15
  // Stream codecs: 16-bit output -> / 2^15, decoded from the data's start.
  gsm610,        // GSM 06.10 (tag 0x31), two frames in each 65-byte block
  g721,          // G.721 ADPCM (tag 0x40), 4 bits a sample, as libsndfile packs it
  g726,          // G.726 ADPCM (tag 0x45), 2..5 bits a sample, as ffmpeg packs it
  g722,          // G.722 (tag 0x28F), a byte per two 16 kHz samples
  yamaha_adpcm,  // Yamaha ADPCM (tag 0x20), 4 bits a sample, one or two channels
};

// "a.wav" opened for reading: its format and the whole frames it holds.
// The data are a sequence of blocks of block_bytes bytes, each holding
// frames_per_block frames (1 for PCM and float, many for ADPCM); frame f is
// in block f / frames_per_block. Close it with close_recording.
struct Recording {
  HANDLE file;
  std::int32_t sample_rate;  // as stored, read as signed
  std::int32_t channels;     // at least 1
  std::uint16_t format_tag;  // an extensible format's sub-format where it has one
  SampleEncoding encoding;
  bool big_endian;             // RIFX: every number and sample outside ADPCM blocks
  std::uint32_t sample_bytes;  // PCM and float; 0 for block codecs
  std::uint32_t block_bytes;
  std::int64_t frames_per_block;
  std::vector<std::int16_t> adpcm_coefficients;  // Microsoft ADPCM: coef1, coef2 per predictor
  std::uint32_t code_bits;                       // G.726 and G.721: bits a code
  // A stream codec is decoded from the data's first block up to the frames
  // asked for; its frame f is still in block f / frames_per_block.
  bool decodes_from_start;
  // For a tag that is decoded, why this file's format cannot be (empty else).
  std::string not_decoded_reason;
  std::uint64_t data_offset;
  std::int64_t frame_count;  // never more than the header announces or the file holds
};

// Reads the header of "a.wav" in the working directory, and no samples.
// Never fails: a missing, malformed or not regular file (a FIFO, a device,
// a directory) gives a recording of no frames.
Recording open_recording();
void close_recording(Recording& recording);

// Decoded samples of consecutive frames, channels interleaved as in the file.
using SampleBlock = std::vector<float>;

// The frames first_frame .. first_frame + frame_count - 1 that lie inside
// the recording. Bytes the file no longer holds when read (it shrank since
// it was opened) give silence. More samples than a vector can hold (on a
// 32-bit target, a few hundred million) throw std::length_error; the sweep
// asks for one stretch, far less.
SampleBlock load_samples(const Recording& recording, std::int64_t first_frame,
                         std::int64_t frame_count);

// The same frames as load_samples, each the mean of its channels, summed in
// double in channel order, divided by the channel count and rounded to
// float. One channel gives exactly its samples.
std::vector<float> load_mono_frames(const Recording& recording, std::int64_t first_frame,
                                    std::int64_t frame_count);
