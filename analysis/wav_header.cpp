#include "wav_header.h"

#include <cstring>
#include <optional>
#include <vector>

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

std::uint32_t read_le32(const unsigned char* bytes) {
  return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
         std::uint32_t{bytes[3]} << 24;
}

bool has_id(const unsigned char* bytes, const char (&id)[5]) {
  return std::memcmp(bytes, id, 4) == 0;
}

// The chunk list is read through a window of the file, so that a file of
// millions of tiny chunks costs one read per window, not one per chunk.
constexpr DWORD window_bytes = 64 * 1024;

struct FileWindow {
  HANDLE file;
  std::uint64_t start = 0;
  DWORD size = 0;
  std::vector<unsigned char> bytes = std::vector<unsigned char>(window_bytes);
};

// Copies `size` (at most window_bytes) bytes at `offset`; false if the file
// ends before them.
bool read_at(FileWindow& window, std::uint64_t offset, unsigned char* out, DWORD size) {
  if (offset < window.start || offset + size > window.start + window.size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<long long>(offset);
    window.start = offset;
    window.size = 0;
    if (!SetFilePointerEx(window.file, position, nullptr, FILE_BEGIN) ||
        !ReadFile(window.file, window.bytes.data(), window_bytes, &window.size, nullptr)) {
      window.size = 0;
    }
    if (size > window.size) return false;
  }
  std::memcpy(out, window.bytes.data() + (offset - window.start), size);
  return true;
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

  FileWindow window{file};
  std::optional<std::uint32_t> sample_rate;
  std::uint64_t offset = first_chunk_offset;
  unsigned char header[chunk_header_bytes];
  while (offset + chunk_header_bytes <= end &&
         read_at(window, offset, header, chunk_header_bytes)) {
    const std::uint32_t size = read_le32(header + 4);
    const std::uint64_t body = offset + chunk_header_bytes;
    if (has_id(header, "data")) return DataChunk{body, size, sample_rate};
    if (body + size > end) break;
    unsigned char rate[4];
    if (!sample_rate && has_id(header, "fmt ") && size >= format_rate_offset + 4 &&
        read_at(window, body + format_rate_offset, rate, 4)) {
      sample_rate = read_le32(rate);
    }
    offset = body + size + (size & 1u);
  }
  return std::nullopt;
}

}  // namespace

WavHeader read_wav_header(HANDLE file) {
  // Zeroed first: whatever a short (or missing) file does not hold reads as 0.
  unsigned char header[canonical_header_bytes] = {};
  DWORD got = 0;
  ReadFile(file, header, riff_header_bytes, &got, nullptr);  // RIFF header: ignored
  const DWORD riff_got = got;
  ReadFile(file, header + riff_got, format_chunk_bytes, &got, nullptr);
  const DWORD format_got = got;
  ReadFile(file, header + riff_got + format_got, data_header_bytes, &got, nullptr);

  WavHeader fields{read_le32(header + sample_rate_offset), read_le32(header + data_size_offset)};
  if (has_id(header + data_id_offset, "data")) return fields;  // canonical: at offset 44 already

  std::uint64_t samples_offset = canonical_header_bytes;
  if (const std::optional<DataChunk> chunk = find_data_chunk(file)) {
    fields.data_size = chunk->size;
    if (chunk->sample_rate) fields.sample_rate = *chunk->sample_rate;
    samples_offset = chunk->body_offset;
  }
  LARGE_INTEGER position;
  position.QuadPart = static_cast<long long>(samples_offset);
  SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
  return fields;
}
