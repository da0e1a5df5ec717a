// Integers are scaled in double and then rounded to float, so every decoded
// value is the float nearest to the exact quotient.
#include "sample_format.h"

#include <cstring>

#include "little_endian.h"

namespace {

// The low `bits` bits of `value` as a two's-complement number.
std::int32_t sign_extend(std::uint32_t value, int bits) {
  // Flipping the sign bit and then subtracting it sign-extends it: for bits = 24 and value
  // 0xFFFFFF, the xor gives 0x7FFFFF, and subtracting 0x800000 wraps to 0xFFFFFFFF, which is -1.
  // bits must be in 1..32.
  const std::uint32_t sign = std::uint32_t{1} << (bits - 1);
  return static_cast<std::int32_t>((value ^ sign) - sign);
}

// Sample i is read from bytes + i * stride, so the caller's stride must match the encoding's
// width.
template <typename Decode>
void decode_each(const unsigned char* bytes, std::size_t count, std::uint32_t stride, float* out,
                 Decode decode) {
  for (std::size_t i = 0; i < count; ++i) out[i] = decode(bytes + i * stride);
}

}  // namespace

// An IEEE float tag with 64 bits gives float64. A PCM tag with 1 to 32 bits gives the narrowest
// container that holds them. Any other tag or size, 32-bit float included, is read as float32.
SampleEncoding sample_encoding(std::uint16_t format_tag, std::uint16_t bits_per_sample) {
  if (format_tag == format_tag_ieee_float && bits_per_sample == 64) return SampleEncoding::float64;
  if (format_tag == format_tag_pcm && bits_per_sample >= 1 && bits_per_sample <= 32) {
    if (bits_per_sample <= 8) return SampleEncoding::unsigned8;
    if (bits_per_sample <= 16) return SampleEncoding::signed16;
    if (bits_per_sample <= 24) return SampleEncoding::signed24;
    return SampleEncoding::signed32;
  }
  return SampleEncoding::float32;
}

// float32 and signed32 leave the switch and take the 4 bytes returned after it.
std::uint32_t bytes_per_sample(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::float64: return 8;
    case SampleEncoding::unsigned8: return 1;
    case SampleEncoding::signed16: return 2;
    case SampleEncoding::signed24: return 3;
    case SampleEncoding::float32:
    case SampleEncoding::signed32: break;
  }
  return 4;
}

void decode_samples(const unsigned char* bytes, std::size_t count, SampleEncoding encoding,
                    float* out) {
  const std::uint32_t stride = bytes_per_sample(encoding);
  switch (encoding) {
    case SampleEncoding::float32:
      std::memcpy(out, bytes, count * sizeof(float));  // little-endian, like the file
      return;
    case SampleEncoding::float64:
      return decode_each(bytes, count, stride, out, [](const unsigned char* at) {
        double value;
        std::memcpy(&value, at, sizeof value);
        return static_cast<float>(value);
      });
    case SampleEncoding::unsigned8:
      return decode_each(bytes, count, stride, out, [](const unsigned char* at) {
        // Unsigned bytes centre on 128, so 0 gives -1.0, 128 gives 0 and 255 gives 127/128.
        return static_cast<float>((at[0] - 128) / 128.0);
      });
    case SampleEncoding::signed16:
      return decode_each(bytes, count, stride, out, [](const unsigned char* at) {
        // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just below 1.
        return static_cast<float>(static_cast<std::int16_t>(read_le16(at)) / 32768.0);
      });
    case SampleEncoding::signed24:
      return decode_each(bytes, count, stride, out, [](const unsigned char* at) {
        // The 24 bits are sign-extended first, so 0xFFFFFF gives -1 / 8388608 and not a large
        // positive value.
        return static_cast<float>(sign_extend(read_le24(at), 24) / 8388608.0);
      });
    case SampleEncoding::signed32:
      return decode_each(bytes, count, stride, out, [](const unsigned char* at) {
        // Every int32 fits a double's 53 bits, so the quotient by 2^31 is exact in double. The
        // only rounding is the one to float.
        return static_cast<float>(static_cast<std::int32_t>(read_le32(at)) / 2147483648.0);
      });
  }
}
