#include "wav_header.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "little_endian.h"
#include "sample_format.h"

namespace {

constexpr DWORD riff_header_bytes = 12;
constexpr DWORD format_chunk_bytes = 24;
constexpr DWORD data_header_bytes = 8;
constexpr std::uint64_t first_chunk_offset = riff_header_bytes;
constexpr std::size_t canonical_header_bytes = 44;
constexpr std::size_t canonical_format_offset = 20;
constexpr std::size_t data_id_offset = 36;
constexpr std::size_t data_size_offset = 40;
constexpr std::size_t chunk_header_bytes = 8;

// Within a "fmt " chunk body.
constexpr std::uint32_t format_min_body = 8;        // tag, channels and rate
constexpr std::uint32_t format_bits_min_body = 16;  // ... and bits per sample
constexpr std::uint32_t extensible_min_body = 40;   // ... and the sub-format
constexpr std::uint32_t sub_format_offset = 24;
constexpr DWORD format_bytes_used = sub_format_offset + 2;

// Within a "ds64" chunk body: RIFF size, then the 64-bit data size.
constexpr std::uint32_t ds64_min_body = 16;
constexpr std::uint32_t ds64_data_size_offset = 8;
// An RF64 "data" chunk's 32-bit size when the real one is in "ds64".
constexpr std::uint32_t size_in_ds64 = 0xFFFFFFFF;

bool has_id(const unsigned char* bytes, const char (&id)[5]) {
  return std::memcmp(bytes, id, 4) == 0;
}

struct Format {
  std::uint16_t tag;
  std::uint16_t channels;
  std::uint32_t sample_rate;
  std::uint16_t bits_per_sample;
};

// `body` holds the first `size` bytes of a format chunk body (at least 8).
Format parse_format(const unsigned char* body, std::uint32_t size) {
  Format format{read_le16(body), read_le16(body + 2), read_le32(body + 4), 0};
  if (size >= format_bits_min_body) format.bits_per_sample = read_le16(body + 14);
  if (format.tag == format_tag_extensible && size >= extensible_min_body) {
    format.tag = read_le16(body + sub_format_offset);
  }
  return format;
}

// The chunk list is read through a window of the file whose size follows the
// chunks: it doubles after each small chunk, up to 64 KiB, so that millions
// of tiny chunks cost one read per window; after a large chunk it drops back
// to a header's worth, so that large bodies are skipped, not read.
constexpr DWORD min_window_bytes = 64;
constexpr DWORD max_window_bytes = 64 * 1024;
constexpr std::uint32_t small_chunk_bytes = 1024;

struct FileWindow {
  HANDLE file;
  std::uint64_t start = 0;
  DWORD size = 0;
  DWORD next_read = 512;  // enough for the chunks before "data" in common files
  std::vector<unsigned char> bytes = {};
};

// Copies `size` (at most min_window_bytes) bytes at `offset`; false if the
// file ends before them.
bool read_at(FileWindow& window, std::uint64_t offset, unsigned char* out, DWORD size) {
  if (offset < window.start || offset + size > window.start + window.size) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<long long>(offset);
    window.start = offset;
    window.size = 0;
    if (window.bytes.size() < window.next_read) window.bytes.resize(window.next_read);
    if (!SetFilePointerEx(window.file, position, nullptr, FILE_BEGIN) ||
        !ReadFile(window.file, window.bytes.data(), window.next_read, &window.size, nullptr)) {
      window.size = 0;
    }
    if (size > window.size) return false;
  }
  std::memcpy(out, window.bytes.data() + (offset - window.start), size);
  return true;
}

void note_chunk_size(FileWindow& window, std::uint32_t size) {
  window.next_read = size <= small_chunk_bytes ? std::min(2 * window.next_read, max_window_bytes)
                                               : min_window_bytes;
}

struct DataChunk {
  std::uint64_t body_offset;
  std::uint64_t size;
  std::optional<Format> format;
};

// Real files hold a handful of chunks before "data"; a file of zeros is a
// chain of empty chunks 8 bytes apart. Past this many the walk gives up, so
// that its cost never grows with the file.
constexpr int max_chunks_walked = 65536;

// Walks the chunks from offset 12 (id, 32-bit size, body padded to even
// length) to the first "data" chunk, noting the first "fmt " chunk before it
// with a body of at least 8 bytes and the first "ds64" with at least 16. The
// walk ends at a chunk header that does not fit in the file, at a chunk
// other than "data" that runs past the end, or after max_chunks_walked
// chunks.
std::optional<DataChunk> find_data_chunk(HANDLE file, std::uint64_t end) {
  FileWindow window{file};
  std::optional<Format> format;
  std::optional<std::uint64_t> ds64_data_size;
  std::uint64_t offset = first_chunk_offset;
  unsigned char header[chunk_header_bytes];
  for (int chunk = 0; chunk < max_chunks_walked && offset + chunk_header_bytes <= end &&
                      read_at(window, offset, header, chunk_header_bytes);
       ++chunk) {
    const std::uint32_t size = read_le32(header + 4);
    const std::uint64_t body = offset + chunk_header_bytes;
    if (has_id(header, "data")) {
      const bool rf64 = size == size_in_ds64 && ds64_data_size.has_value();
      return DataChunk{body, rf64 ? *ds64_data_size : size, format};
    }
    if (body + size > end) break;
    unsigned char fields[format_bytes_used] = {};
    if (!format && has_id(header, "fmt ") && size >= format_min_body &&
        read_at(window, body, fields, std::min<DWORD>(size, format_bytes_used))) {
      format = parse_format(fields, size);
    }
    if (!ds64_data_size && has_id(header, "ds64") && size >= ds64_min_body &&
        read_at(window, body + ds64_data_size_offset, fields, 8)) {
      ds64_data_size = read_le64(fields);
    }
    note_chunk_size(window, size);
    offset = body + size + (size & 1u);
  }
  return std::nullopt;
}

}  // namespace

WavHeader read_wav_header(HANDLE file, std::uint64_t file_size) {
  // Zeroed first: whatever a short (or missing) file does not hold reads as 0.
  unsigned char header[canonical_header_bytes] = {};
  DWORD got = 0;
  ReadFile(file, header, riff_header_bytes, &got, nullptr);  // RIFF header: ignored
  const DWORD riff_got = got;
  ReadFile(file, header + riff_got, format_chunk_bytes, &got, nullptr);
  const DWORD format_got = got;
  ReadFile(file, header + riff_got + format_got, data_header_bytes, &got, nullptr);

  Format format = parse_format(header + canonical_format_offset, format_bits_min_body);
  std::uint64_t data_offset = canonical_header_bytes;
  std::uint64_t data_size = read_le32(header + data_size_offset);
  if (!has_id(header + data_id_offset, "data")) {
    if (const std::optional<DataChunk> chunk = find_data_chunk(file, file_size)) {
      if (chunk->format) format = *chunk->format;
      data_offset = chunk->body_offset;
      data_size = chunk->size;
    }
  }
  return WavHeader{format.sample_rate,     format.tag,  format.channels,
                   format.bits_per_sample, data_offset, data_size};
}
