#include "wav_bytes.h"

#include <cstring>

void append_u16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<unsigned char>(value));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void append_u32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<unsigned char>(value >> shift));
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

void append_chunk(Bytes& out, const char (&id)[5], const Bytes& body) {
  append_id(out, id);
  append_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}

Bytes float_format_body(std::uint32_t sample_rate, std::uint16_t channels, std::uint32_t size) {
  Bytes body;
  append_u16(body, 3);  // IEEE float
  append_u16(body, channels);
  append_u32(body, sample_rate);
  append_u32(body, sample_rate * channels * 4);
  append_u16(body, static_cast<std::uint16_t>(channels * 4));
  append_u16(body, 32);
  body.resize(size, 0);
  return body;
}

Bytes riff_wave(const Bytes& chunks) {
  Bytes out;
  append_id(out, "RIFF");
  append_u32(out, static_cast<std::uint32_t>(4 + chunks.size()));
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
