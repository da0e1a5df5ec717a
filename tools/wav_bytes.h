// WAV files built byte by byte, for fixtures, the demo and the fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The order of a file's numbers: RIFF's, or RIFX's (big-endian).
enum class ByteOrder { little, big };

void append_u16(Bytes& out, std::uint16_t value, ByteOrder order = ByteOrder::little);
void append_u32(Bytes& out, std::uint32_t value, ByteOrder order = ByteOrder::little);
void append_id(Bytes& out, const char (&id)[5]);
void append_floats(Bytes& out, const std::vector<float>& samples);
// id, 32-bit size and body, padded to an even length.
void append_chunk(Bytes& out, const char (&id)[5], const Bytes& body,
                  ByteOrder order = ByteOrder::little);
Bytes chunk(const char (&id)[5], const Bytes& body, ByteOrder order = ByteOrder::little);

Bytes operator+(Bytes a, const Bytes& b);
// `bytes` with a little-endian 32-bit value written over offset .. offset + 3
// (a chunk's size is at offset 4 of the chunk).
Bytes with_u32_at(Bytes bytes, std::size_t offset, std::uint32_t value);
// The first `size` bytes (all of them if there are fewer).
Bytes prefix(Bytes bytes, std::size_t size);

// "fmt " body: tag, channels, rate, byte rate, block align and bits per
// sample, cut or zero-padded to `size` bytes.
Bytes format_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t sample_rate,
                  std::uint16_t bits, std::uint32_t size = 16);
// "fmt " body for 32-bit float samples; `size` is 16 (canonical) or 18.
Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size = 16);
// WAVE_FORMAT_EXTENSIBLE: 40 bytes, the sub-format's first two bytes at 24.
Bytes extensible_format_body(std::uint16_t sub_format, std::uint16_t channels,
                             std::uint32_t sample_rate, std::uint16_t bits);
// RF64's "ds64" body: RIFF size, data size, sample count, empty table.
Bytes ds64_body(std::uint64_t data_size);

// A RIFF/WAVE file made of the given chunk bytes, RIFF size filled in;
// big-endian, a RIFX/WAVE file.
Bytes riff_wave(const Bytes& chunks, ByteOrder order = ByteOrder::little);

// Microsoft ADPCM's seven standard coefficient pairs: coef1, coef2 each.
inline const std::vector<std::int16_t> ms_adpcm_standard_coefficients = {
    256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};

// A stream codec's format body as the tools write it (GSM 06.10, G.72x, NMS,
// Yamaha ADPCM): the 16 common bytes with this block alignment and bit
// count, then `extension` (cbSize first, where the tool writes one).
Bytes codec_format_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t sample_rate,
                        std::uint16_t block_align, std::uint16_t bits,
                        const Bytes& extension = {});

// IMA ADPCM (tag 0x11) and Microsoft ADPCM (tag 0x02) format bodies, 4 bits
// per sample, with their samples-per-block figure; Microsoft's then holds
// the count of coefficient pairs and the pairs (coef1, coef2 each).
Bytes ima_adpcm_format_body(std::uint16_t channels, std::uint32_t sample_rate,
                            std::uint16_t block_align, std::uint16_t samples_per_block);
Bytes ms_adpcm_format_body(
    std::uint16_t channels, std::uint32_t sample_rate, std::uint16_t block_align,
    std::uint16_t samples_per_block,
    const std::vector<std::int16_t>& coefficients = ms_adpcm_standard_coefficients);

// `blocks` blocks of IMA ADPCM (4 header bytes a channel) or Microsoft
// ADPCM (7 header bytes a channel) with valid headers (first sample, step
// index or predictor) and varied nibbles, from a fixed pattern.
Bytes adpcm_blocks(int blocks, std::size_t block_align, std::size_t header_bytes, bool ima);

// A little-endian format body as RIFX holds it: its 16-bit words swapped,
// and the halves of its two 32-bit fields (rate, byte rate).
Bytes big_endian_words(const Bytes& format_body);

// Sony Wave64: 16-byte GUID ids, 64-bit sizes counting the 24-byte header,
// chunks padded to 8 bytes; `size` overrides the size field.
Bytes w64_chunk(const char (&id)[5], const Bytes& body);
Bytes w64_chunk_with_size(const char (&id)[5], const Bytes& body, std::uint64_t size);
Bytes w64_wave(const Bytes& chunks);

// The canonical 44-byte header followed by the samples.
Bytes canonical_wav(std::uint32_t sample_rate, const std::vector<float>& samples,
                    std::uint16_t channels = 1);
