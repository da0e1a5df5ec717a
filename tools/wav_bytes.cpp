#include "wav_bytes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

void append_uint(Bytes& out, std::uint32_t value, int bytes, ByteOrder order) {
  for (int i = 0; i < bytes; ++i) {
    const int byte = order == ByteOrder::little ? i : bytes - 1 - i;
    out.push_back(static_cast<unsigned char>(value >> (8 * byte)));
  }
}

}  // namespace

void append_u16(Bytes& out, std::uint16_t value, ByteOrder order) {
  append_uint(out, value, 2, order);
}

void append_u32(Bytes& out, std::uint32_t value, ByteOrder order) {
  append_uint(out, value, 4, order);
}

void append_id(Bytes& out, const char (&id)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(id[i]));
}

void append_floats(Bytes& out, const std::vector<float>& samples) {
  for (float sample : samples) {
    std::uint32_t bits;
    std::memcpy(&bits, &sample, 4);
    append_u32(out, bits);
  }
}

void append_chunk(Bytes& out, const char (&id)[5], const Bytes& body, ByteOrder order) {
  append_id(out, id);
  append_u32(out, static_cast<std::uint32_t>(body.size()), order);
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}

Bytes chunk(const char (&id)[5], const Bytes& body, ByteOrder order) {
  Bytes out;
  append_chunk(out, id, body, order);
  return out;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes with_u32_at(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
  return bytes;
}

Bytes prefix(Bytes bytes, std::size_t size) {
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

Bytes format_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t sample_rate,
                  std::uint16_t bits, std::uint32_t size) {
  const std::uint32_t block_align = channels * ((bits + 7u) / 8u);
  Bytes body;
  append_u16(body, tag);
  append_u16(body, channels);
  append_u32(body, sample_rate);
  append_u32(body, sample_rate * block_align);
  append_u16(body, static_cast<std::uint16_t>(block_align));
  append_u16(body, bits);
  body.resize(size, 0);
  return body;
}

Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size) {
  return format_body(3, channels, sample_rate, 32, size);
}

Bytes extensible_format_body(std::uint16_t sub_format, std::uint16_t channels,
                             std::uint32_t sample_rate, std::uint16_t bits) {
  Bytes body = format_body(0xFFFE, channels, sample_rate, bits, 16);
  append_u16(body, 22);    // extension size
  append_u16(body, bits);  // valid bits
  append_u32(body, 0);     // channel mask
  append_u16(body, sub_format);
  // The rest of the sub-format GUID {0000xxxx-0000-0010-8000-00AA00389B71}.
  for (unsigned char byte :
       {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
    body.push_back(byte);
  }
  return body;
}

Bytes ds64_body(std::uint64_t data_size) {
  Bytes body;
  for (std::uint64_t value : {std::uint64_t{0}, data_size, std::uint64_t{0}}) {
    append_u32(body, static_cast<std::uint32_t>(value));
    append_u32(body, static_cast<std::uint32_t>(value >> 32));
  }
  append_u32(body, 0);  // table length
  return body;
}

Bytes riff_wave(const Bytes& chunks, ByteOrder order) {
  Bytes out;
  append_id(out, order == ByteOrder::little ? "RIFF" : "RIFX");
  append_u32(out, static_cast<std::uint32_t>(4 + chunks.size()), order);
  append_id(out, "WAVE");
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

Bytes canonical_wav(std::uint32_t sample_rate, const std::vector<float>& samples,
                    std::uint16_t channels) {
  Bytes chunks;
  append_chunk(chunks, "fmt ", float_format_body(sample_rate, channels));
  Bytes data;
  append_floats(data, samples);
  append_chunk(chunks, "data", data);
  return riff_wave(chunks);
}

Bytes codec_format_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t sample_rate,
                        std::uint16_t block_align, std::uint16_t bits, const Bytes& extension) {
  Bytes body = format_body(tag, channels, sample_rate, bits, 16);
  body[12] = static_cast<unsigned char>(block_align);
  body[13] = static_cast<unsigned char>(block_align >> 8);
  body.insert(body.end(), extension.begin(), extension.end());
  return body;
}

Bytes ima_adpcm_format_body(std::uint16_t channels, std::uint32_t sample_rate,
                            std::uint16_t block_align, std::uint16_t samples_per_block) {
  Bytes body = format_body(0x11, channels, sample_rate, 4, 16);
  body = with_u32_at(body, 8,
                     sample_rate * block_align / std::max<std::uint32_t>(samples_per_block, 1));
  body[12] = static_cast<unsigned char>(block_align);
  body[13] = static_cast<unsigned char>(block_align >> 8);
  append_u16(body, 2);  // extension size
  append_u16(body, samples_per_block);
  return body;
}

Bytes ms_adpcm_format_body(std::uint16_t channels, std::uint32_t sample_rate,
                           std::uint16_t block_align, std::uint16_t samples_per_block,
                           const std::vector<std::int16_t>& coefficients) {
  Bytes body = ima_adpcm_format_body(channels, sample_rate, block_align, samples_per_block);
  body[0] = 2;
  // Extension size: the figure, the count and the pairs.
  const auto extension_bytes = static_cast<std::uint16_t>(4 + 2 * coefficients.size());
  body[16] = static_cast<unsigned char>(extension_bytes);
  body[17] = static_cast<unsigned char>(extension_bytes >> 8);
  append_u16(body, static_cast<std::uint16_t>(coefficients.size() / 2));
  for (std::int16_t coefficient : coefficients) {
    append_u16(body, static_cast<std::uint16_t>(coefficient));
  }
  return body;
}

Bytes adpcm_blocks(int blocks, std::size_t block_align, std::size_t header_bytes, bool ima) {
  Bytes out;
  unsigned state = 12345;
  for (int block = 0; block < blocks; ++block) {
    for (std::size_t at = 0; at < block_align; ++at) {
      state = state * 1103515245u + 12345u;
      out.push_back(static_cast<unsigned char>(state >> 16));
    }
    unsigned char* header = out.data() + block * block_align;
    for (std::size_t at = 0; at < header_bytes; at += ima ? 4 : header_bytes) {
      if (ima) {
        header[at + 2] = static_cast<unsigned char>(header[at + 2] % 89);
        header[at + 3] = 0;
      }
    }
    if (!ima) {
      const std::size_t channels = header_bytes / 7;
      for (std::size_t c = 0; c < channels; ++c) header[c] %= 7;
    }
  }
  return out;
}

namespace {

void append_u64(Bytes& out, std::uint64_t value) {
  append_u32(out, static_cast<std::uint32_t>(value));
  append_u32(out, static_cast<std::uint32_t>(value >> 32));
}

constexpr unsigned char w64_id_tail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                           0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

}  // namespace

Bytes big_endian_words(const Bytes& format_body) {
  Bytes out = format_body;
  for (std::size_t at = 0; at + 2 <= out.size(); at += 2) std::swap(out[at], out[at + 1]);
  // Rate and byte rate are 32-bit: their halves change places too.
  for (std::size_t at : {std::size_t{4}, std::size_t{8}}) {
    if (at + 4 <= out.size()) {
      std::swap(out[at], out[at + 2]);
      std::swap(out[at + 1], out[at + 3]);
    }
  }
  return out;
}

Bytes w64_chunk_with_size(const char (&id)[5], const Bytes& body, std::uint64_t size) {
  Bytes out;
  // Room for the whole chunk at once. Grown byte by byte instead, the
  // inlined reallocations make GCC 12 at -O3 lose track of the buffer's size
  // and report the GUID's insertion as a stringop-overflow and -overread.
  out.reserve(24 + body.size() + 7);
  append_id(out, id);
  out.insert(out.end(), std::begin(w64_id_tail), std::end(w64_id_tail));
  append_u64(out, size);
  out.insert(out.end(), body.begin(), body.end());
  while (out.size() % 8 != 0) out.push_back(0);
  return out;
}

Bytes w64_chunk(const char (&id)[5], const Bytes& body) {
  return w64_chunk_with_size(id, body, 24 + body.size());
}

Bytes w64_wave(const Bytes& chunks) {
  Bytes out = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
               0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
  append_u64(out, 40 + chunks.size());
  const Bytes wave = {'w',  'a',  'v',  'e',  0xF3, 0xAC, 0xD3, 0x11,
                      0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  out.insert(out.end(), wave.begin(), wave.end());
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}
