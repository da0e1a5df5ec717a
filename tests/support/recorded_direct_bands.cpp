#include "recorded_direct_bands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct Inputs {
  std::uint64_t key;
  std::int32_t center;
  std::int32_t count;
  std::int32_t sample_rate;
};

constexpr std::size_t record_size = 8 + 3 * 4 + BAND_COUNT * 8;

// FNV-1a over the samples' bits, byte by byte in little-endian order, so
// that every machine gives the same key.
std::uint64_t samples_key(const float* samples, std::int32_t count) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (std::int32_t i = 0; i < count; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &samples[i], sizeof bits);
    for (int byte = 0; byte < 4; ++byte) {
      hash = (hash ^ ((bits >> (8 * byte)) & 0xFFu)) * 0x100000001b3u;
    }
  }
  return hash;
}

void append_le(std::string& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::uint64_t le_at(const std::vector<unsigned char>& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

std::int32_t i32_at(const std::vector<unsigned char>& bytes, std::size_t at) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(le_at(bytes, at, 4)));
}

void record(const std::string& path, const Inputs& in, const BandMagnitudes& magnitudes) {
  std::string bytes;
  append_le(bytes, in.key, 8);
  append_le(bytes, static_cast<std::uint32_t>(in.center), 4);
  append_le(bytes, static_cast<std::uint32_t>(in.count), 4);
  append_le(bytes, static_cast<std::uint32_t>(in.sample_rate), 4);
  for (const double magnitude : magnitudes) {
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    append_le(bytes, bits, 8);
  }
  std::ofstream file(path, std::ios::binary | std::ios::app);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file.flush()) throw std::runtime_error("cannot append to " + path);
}

struct Recorded {
  Inputs inputs;
  BandMagnitudes magnitudes;
};

std::unordered_multimap<std::uint64_t, Recorded> read_records(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
  if (bytes.size() % record_size != 0) {
    throw std::runtime_error(path + ": " + std::to_string(bytes.size()) +
                             " bytes, not a whole number of recorded analyses");
  }
  std::unordered_multimap<std::uint64_t, Recorded> records;
  for (std::size_t at = 0; at < bytes.size(); at += record_size) {
    Recorded entry;
    entry.inputs = {le_at(bytes, at, 8), i32_at(bytes, at + 8), i32_at(bytes, at + 12),
                    i32_at(bytes, at + 16)};
    for (int band = 0; band < BAND_COUNT; ++band) {
      const std::uint64_t bits = le_at(bytes, at + 20 + 8 * static_cast<std::size_t>(band), 8);
      std::memcpy(&entry.magnitudes[static_cast<std::size_t>(band)], &bits, sizeof bits);
    }
    records.emplace(entry.inputs.key, entry);
  }
  return records;
}

const BandMagnitudes* find_recorded(const std::string& path, const Inputs& in) {
  static const auto records = read_records(path);
  const auto [first, last] = records.equal_range(in.key);
  for (auto it = first; it != last; ++it) {
    const Inputs& held = it->second.inputs;
    if (held.center == in.center && held.count == in.count &&
        held.sample_rate == in.sample_rate) {
      return &it->second.magnitudes;
    }
  }
  return nullptr;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

void direct_bands(const float* samples, std::int32_t center, std::int32_t count,
                  std::int32_t sample_rate, BandMagnitudes& out) {
  static const std::string record_path = environment("TONMIRA_RECORD_DIRECT_BANDS");
  static const std::string recorded_path = environment("TONMIRA_RECORDED_DIRECT_BANDS");
  const Inputs in{samples_key(samples, count), center, count, sample_rate};
  if (record_path.empty() && !recorded_path.empty()) {
    if (const BandMagnitudes* recorded = find_recorded(recorded_path, in)) {
      out = *recorded;
      return;
    }
    static bool told = false;
    if (!told) {
      std::fprintf(stderr, "analyses not recorded in %s are computed here\n",
                   recorded_path.c_str());
      told = true;
    }
  }
  analyse_bands(samples, center, count, sample_rate, out);
  if (!record_path.empty()) record(record_path, in, out);
}
