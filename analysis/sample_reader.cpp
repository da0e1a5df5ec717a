// Reads "a.wav": a RIFF/WAVE file of 32-bit float samples.
//
// The canonical 44-byte layout is read with four fixed reads:
//   12 bytes RIFF header (ignored), 24 bytes format chunk (sample rate at
//   file offset 24), 8 bytes data chunk header (data size at offset 40),
//   then data size / 4 floats from offset 44.
// Format tag, channel count and bits per sample are deliberately ignored:
// stereo stays interleaved and integer PCM is reinterpreted as floats.
// Files whose bytes 36..39 are not "data" (an 18-byte format chunk, a "fact"
// or "LIST" chunk) have their chunk list walked to the first "data" chunk.
//
// Limits: header bytes past the end of the file read as zero; a data size
// beyond the file leaves the missing samples zero without touching their
// memory (calloc of a large block maps zero pages lazily).
#include <cstdlib>
#include <cstring>
#include <optional>

#include "analysis.h"
#include "win32.h"

namespace {

constexpr std::size_t riff_header_bytes = 12;
constexpr std::size_t format_chunk_bytes = 24;
constexpr std::size_t data_header_bytes = 8;
constexpr std::size_t canonical_header_bytes = 44;
constexpr std::size_t sample_rate_offset = 24;
constexpr std::size_t data_id_offset = 36;
constexpr std::size_t data_size_offset = 40;
constexpr std::uint64_t first_chunk_offset = 12;
constexpr std::size_t chunk_header_bytes = 8;
constexpr std::uint32_t format_rate_offset = 4;  // within a "fmt " chunk body
constexpr std::uint32_t bytes_per_sample = 4;

std::uint32_t read_le32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

bool has_id(const unsigned char* bytes, const char (&id)[5]) {
  return std::memcmp(bytes, id, 4) == 0;
}

bool read_at(HANDLE file, std::uint64_t offset, unsigned char* buffer, DWORD size) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<long long>(offset);
  DWORD got = 0;
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) &&
         ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

struct DataChunk {
  std::uint64_t body_offset;
  std::uint32_t size;
  std::optional<std::uint32_t> sample_rate;
};

// Walks the chunks from offset 12 (id, 32-bit size, body padded to even
// length) to the first "data" chunk, noting the rate of the first "fmt "
// chunk before it with a body of at least 8 bytes. The walk ends at a chunk
// header that does not fit in the file, or at a chunk other than "data" that
// runs past the end; every step moves forward, so it always ends.
std::optional<DataChunk> find_data_chunk(HANDLE file) {
  LARGE_INTEGER file_size;
  if (!GetFileSizeEx(file, &file_size)) return std::nullopt;
  const auto end = static_cast<std::uint64_t>(file_size.QuadPart);

  std::optional<std::uint32_t> sample_rate;
  std::uint64_t offset = first_chunk_offset;
  unsigned char header[chunk_header_bytes];
  while (offset + chunk_header_bytes <= end && read_at(file, offset, header, chunk_header_bytes)) {
    const std::uint32_t size = read_le32(header + 4);
    const std::uint64_t body = offset + chunk_header_bytes;
    if (has_id(header, "data")) return DataChunk{body, size, sample_rate};
    if (body + size > end) break;
    unsigned char rate[4];
    if (!sample_rate && has_id(header, "fmt ") && size >= format_rate_offset + 4 &&
        read_at(file, body + format_rate_offset, rate, 4)) {
      sample_rate = read_le32(rate);
    }
    offset = body + size + (size & 1u);
  }
  return std::nullopt;
}

}  // namespace

SampleBlock load_samples() {
  HANDLE file = CreateFileW(L"a.wav", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);

  // Zeroed first: whatever a short (or missing) file does not hold reads as 0.
  unsigned char header[canonical_header_bytes] = {};
  DWORD got = 0;
  ReadFile(file, header, riff_header_bytes, &got, nullptr);  // RIFF header: ignored
  const DWORD riff_got = got;
  ReadFile(file, header + riff_got, format_chunk_bytes, &got, nullptr);
  const DWORD format_got = got;
  ReadFile(file, header + riff_got + format_got, data_header_bytes, &got, nullptr);

  std::uint32_t sample_rate = read_le32(header + sample_rate_offset);
  std::uint32_t data_size = read_le32(header + data_size_offset);
  if (!has_id(header + data_id_offset, "data")) {
    if (const std::optional<DataChunk> chunk = find_data_chunk(file)) {
      data_size = chunk->size;
      if (chunk->sample_rate) sample_rate = *chunk->sample_rate;
      LARGE_INTEGER position;
      position.QuadPart = static_cast<long long>(chunk->body_offset);
      SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    } else {
      LARGE_INTEGER position;
      position.QuadPart = canonical_header_bytes;
      SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
    }
  }

  // count = data size / 4, and only count * 4 bytes are read: the 1 to 3
  // trailing bytes of an odd data size never reach the array.
  std::uint32_t count = data_size / bytes_per_sample;
  auto* samples = static_cast<float*>(std::calloc(count > 0 ? count : 1, sizeof(float)));
  if (samples == nullptr) count = 0;  // too large for this machine: an empty recording

  DWORD bytes_read = 0;
  if (count > 0) ReadFile(file, samples, count * bytes_per_sample, &bytes_read, nullptr);
  // A sample the file holds only partly is silence, like the ones it lacks.
  const std::uint32_t held = bytes_read / bytes_per_sample;
  std::memset(reinterpret_cast<unsigned char*>(samples) + held * bytes_per_sample, 0,
              bytes_read % bytes_per_sample);
  CloseHandle(file);

  // count <= 2^30 - 1, so both fit; the rate is stored signed, as in the file.
  return SampleBlock{samples, static_cast<std::int32_t>(count),
                     static_cast<std::int32_t>(sample_rate), static_cast<std::int32_t>(held)};
}
