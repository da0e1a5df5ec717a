// Little-endian integers from file bytes, built with shifts.
#pragma once

#include <cstdint>

inline std::uint16_t read_le16(const unsigned char* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t read_le24(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16;
}

inline std::uint32_t read_le32(const unsigned char* bytes) {
  return read_le24(bytes) | std::uint32_t{bytes[3]} << 24;
}

inline std::uint64_t read_le64(const unsigned char* bytes) {
  return std::uint64_t{read_le32(bytes)} | std::uint64_t{read_le32(bytes + 4)} << 32;
}
