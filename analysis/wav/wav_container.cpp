// The container walk: where the format and the samples of "a.wav" are.
//
// RIFF and RIFX: when bytes 36..39 are "data", the canonical 44-byte header
// is read at fixed offsets (format body at 20..35, data size at 40, samples
// from 44). Otherwise the chunks are walked from offset 12 (4-byte id,
// 32-bit size, body padded to even length) to the first "data" chunk,
// noting the first "fmt " chunk before it with a body of at least 8 bytes
// and the first "ds64" with at least 16 (RF64/BW64: the 64-bit data size
// when "data" says 0xFFFFFFFF). Without a "data" chunk the fixed offsets
// hold. The RIFF identifiers themselves are deliberately not checked, except
// "RIFX", which makes every number big-endian (all but the ADPCM blocks'
// fields: see sample_codecs.cpp).
//
// Wave64 (the "riff" GUID at offset 0): chunks from offset 40 with 16-byte
// GUID ids and 64-bit sizes that count the 24-byte header, each starting on
// an 8-byte boundary; the same "fmt " and "data" rules. Without a "data"
// chunk there are no samples (no fixed layout to fall back on).
//
// Work is bounded: of the chunks before "data" the walk needs the headers,
// the format's body and 8 bytes of ds64's; it reads runs of small chunks
// whole through its window and skips large bodies, and it stops after
// max_chunks_walked chunks.
#include <algorithm>
#include <cstring>

#include "wav_internal.h"

// The reader's one positioned read: the walk below and the read loop
// (sample_reader.cpp) use it.
DWORD read_at(HANDLE file, std::uint64_t offset, unsigned char* out, DWORD size) {
  LARGE_INTEGER position;
  // A file's offsets are signed 64-bit: anything larger reads nothing.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  position.QuadPart = static_cast<long long>(offset);
  DWORD got = 0;
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) ||
      !ReadFile(file, out, size, &got, nullptr)) {
    return 0;
  }
  return got;
}

namespace {

constexpr std::size_t canonical_header_bytes = 44;
constexpr std::size_t canonical_format_offset = 20;
constexpr std::size_t canonical_format_bytes = 16;
constexpr std::size_t data_id_offset = 36;
constexpr std::size_t data_size_offset = 40;

constexpr std::uint32_t format_min_body = 8;  // tag, channels and rate
constexpr std::uint32_t ds64_min_body = 16;   // RIFF size, then the 64-bit data size
constexpr std::uint32_t ds64_data_size_offset = 8;
constexpr std::uint64_t size_in_ds64 = 0xFFFFFFFF;

// Wave64's GUIDs: "riff" and then the tail shared by its chunk ids.
constexpr unsigned char w64_riff[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                        0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
constexpr unsigned char w64_id_tail[12] = {0xF3, 0xAC, 0xD3, 0x11, 0x8C, 0xD1,
                                           0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
constexpr std::uint64_t w64_first_chunk = 40;  // riff GUID, size, "wave" GUID

// How a container lays out its chunks.
struct ChunkStyle {
  std::uint64_t first_chunk;
  DWORD header_bytes;  // id and size
  int id_bytes;
  bool size_counts_header;
  std::uint64_t alignment;
  bool big_endian;
};

constexpr ChunkStyle riff_style(bool big_endian) { return {12, 8, 4, false, 2, big_endian}; }
constexpr ChunkStyle w64_style = {w64_first_chunk, 24, 16, true, 8, false};

bool has_id(const unsigned char* header, const ChunkStyle& style, const char (&id)[5]) {
  return std::memcmp(header, id, 4) == 0 &&
         (style.id_bytes == 4 || std::memcmp(header + 4, w64_id_tail, sizeof w64_id_tail) == 0);
}

// The chunk list is read through a window of the file whose size follows the
// chunks: it doubles after each small chunk, up to 64 KiB, so that a long
// run of tiny chunks (the walk reads at most max_chunks_walked) costs one
// read per window; after a large chunk it drops back to a header's worth,
// so that large bodies are skipped, not read.
constexpr DWORD min_window_bytes = 64;
constexpr DWORD max_window_bytes = 64 * 1024;
constexpr std::uint64_t small_chunk_bytes = 1024;

struct FileWindow {
  HANDLE file;
  std::uint64_t start = 0;
  DWORD size = 0;
  DWORD next_read = 512;  // enough for the chunks before "data" in common files
  std::vector<unsigned char> bytes = {};
};

// Copies `size` (at most min_window_bytes) bytes at `offset`; false if the
// file ends before them.
bool window_read(FileWindow& window, std::uint64_t offset, unsigned char* out, DWORD size) {
  if (offset < window.start || offset + size > window.start + window.size) {
    window.bytes.resize(std::max<std::size_t>(window.bytes.size(), window.next_read));
    window.start = offset;
    window.size = read_at(window.file, offset, window.bytes.data(), window.next_read);
    if (size > window.size) return false;
  }
  std::memcpy(out, window.bytes.data() + (offset - window.start), size);
  return true;
}

void note_chunk_size(FileWindow& window, std::uint64_t size) {
  window.next_read = size <= small_chunk_bytes ? std::min(2 * window.next_read, max_window_bytes)
                                               : min_window_bytes;
}

// The first `size` bytes of a format body (at most max_format_body).
std::vector<unsigned char> read_format(HANDLE file, std::uint64_t offset, std::uint64_t size) {
  std::vector<unsigned char> body(std::min<std::uint64_t>(size, max_format_body));
  body.resize(read_at(file, offset, body.data(), static_cast<DWORD>(body.size())));
  return body;
}

// Real files hold a handful of chunks before "data"; a file of zeros is a
// chain of empty chunks 8 bytes apart. Past this many the walk gives up, so
// that its cost never grows with the file.
constexpr int max_chunks_walked = 65536;

struct Found {
  bool data = false;
  std::vector<unsigned char> format = {};
  std::uint64_t data_offset = 0;
  std::uint64_t data_size = 0;
};

// Walks to the first "data" chunk. The walk ends at a chunk header that does
// not fit in the file, at a chunk other than "data" that runs past the end,
// at a Wave64 size smaller than its header, or after max_chunks_walked.
Found walk_chunks(HANDLE file, std::uint64_t end, const ChunkStyle& style) {
  FileWindow window{file};
  Found found;
  bool have_ds64 = false;
  std::uint64_t ds64_data_size = 0;
  std::uint64_t offset = style.first_chunk;
  unsigned char header[24];
  for (int chunk = 0; chunk < max_chunks_walked && style.header_bytes <= end &&
                      offset <= end - style.header_bytes &&
                      window_read(window, offset, header, style.header_bytes);
       ++chunk) {
    std::uint64_t size =
        style.id_bytes == 4 ? read_u32(header + 4, style.big_endian) : read_u64(header + 16);
    if (style.size_counts_header) {
      if (size < style.header_bytes) break;
      size -= style.header_bytes;
    }
    const std::uint64_t body = offset + style.header_bytes;
    if (has_id(header, style, "data")) {
      const bool rf64 = style.id_bytes == 4 && size == size_in_ds64 && have_ds64;
      found.data = true;
      found.data_offset = body;
      found.data_size = rf64 ? ds64_data_size : size;
      return found;
    }
    if (size > end - body) break;
    if (found.format.empty() && has_id(header, style, "fmt ") && size >= format_min_body) {
      found.format = read_format(file, body, size);
      if (found.format.size() < format_min_body) found.format.clear();
    }
    unsigned char field[8];
    if (!have_ds64 && style.id_bytes == 4 && has_id(header, style, "ds64") &&
        size >= ds64_min_body && window_read(window, body + ds64_data_size_offset, field, 8)) {
      have_ds64 = true;
      ds64_data_size = read_u64(field, style.big_endian);
    }
    note_chunk_size(window, size);
    // Below the file size plus 8: no overflow.
    const std::uint64_t padded =
        size + (style.alignment - size % style.alignment) % style.alignment;
    offset = body + padded;
  }
  return found;
}

}  // namespace

WavLayout read_wav_layout(HANDLE file, std::uint64_t file_size) {
  // Zeroed first: whatever a short (or missing) file does not hold reads as 0.
  unsigned char header[canonical_header_bytes] = {};
  read_at(file, 0, header, canonical_header_bytes);

  if (std::memcmp(header, w64_riff, sizeof w64_riff) == 0) {
    Found found = walk_chunks(file, file_size, w64_style);
    return {false, std::move(found.format), found.data_offset, found.data_size};
  }

  const bool big_endian = std::memcmp(header, "RIFX", 4) == 0;
  WavLayout layout{
      big_endian,
      {header + canonical_format_offset, header + canonical_format_offset + canonical_format_bytes},
      canonical_header_bytes,
      read_u32(header + data_size_offset, big_endian)};
  if (std::memcmp(header + data_id_offset, "data", 4) != 0) {
    Found found = walk_chunks(file, file_size, riff_style(big_endian));
    if (found.data) {
      if (!found.format.empty()) layout.format = std::move(found.format);
      layout.data_offset = found.data_offset;
      layout.data_size = found.data_size;
    }
  }
  return layout;
}
