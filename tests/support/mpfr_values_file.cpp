#include "mpfr_values_file.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr char magic[8] = {'T', 'M', 'X', 'M', 'A', 'T', 'H', '1'};
constexpr std::size_t header_size = sizeof magic + 4 * 8;
// Far more than any table holds; keeps the size arithmetic below in range.
constexpr std::uint64_t max_count = std::uint64_t{1} << 32;

void append_u64(std::vector<unsigned char>& bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void append_doubles(std::vector<unsigned char>& bytes, const std::vector<double>& values) {
  for (const double value : values) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    append_u64(bytes, bits);
  }
}

std::uint64_t u64_at(const std::vector<unsigned char>& bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Reads `count` doubles at `at` and moves past them; the caller checked the size.
std::vector<double> doubles_at(const std::vector<unsigned char>& bytes, std::size_t& at,
                               std::size_t count) {
  std::vector<double> values(count);
  for (double& value : values) {
    const std::uint64_t bits = u64_at(bytes, at);
    std::memcpy(&value, &bits, sizeof value);
    at += 8;
  }
  return values;
}

}  // namespace

bool write_mpfr_values_file(const std::string& path, const MpfrValues& table) {
  std::vector<unsigned char> bytes(std::begin(magic), std::end(magic));
  append_u64(bytes, table.exp.x.size());
  append_u64(bytes, table.sincos.x.size());
  append_u64(bytes, table.accurate_exp.x.size());
  append_u64(bytes, table.accurate_sincos.x.size());
  for (const ExpCases* cases : {&table.exp, &table.accurate_exp}) {
    if (cases->expected.size() != cases->x.size()) return false;
  }
  for (const SincosCases* cases : {&table.sincos, &table.accurate_sincos}) {
    if (cases->sine.size() != cases->x.size() || cases->cosine.size() != cases->x.size()) {
      return false;
    }
  }
  append_doubles(bytes, table.exp.x);
  append_doubles(bytes, table.exp.expected);
  append_doubles(bytes, table.sincos.x);
  append_doubles(bytes, table.sincos.sine);
  append_doubles(bytes, table.sincos.cosine);
  append_doubles(bytes, table.accurate_exp.x);
  append_doubles(bytes, table.accurate_exp.expected);
  append_doubles(bytes, table.accurate_sincos.x);
  append_doubles(bytes, table.accurate_sincos.sine);
  append_doubles(bytes, table.accurate_sincos.cosine);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

std::optional<MpfrValues> read_mpfr_values_file(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path;
    return std::nullopt;
  }
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
  if (bytes.size() < header_size || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
    error = path + " is not a table of exp and sincos values";
    return std::nullopt;
  }
  std::uint64_t counts[4];
  std::uint64_t doubles = 0;
  for (int i = 0; i < 4; ++i) {
    counts[i] = u64_at(bytes, sizeof magic + 8 * static_cast<std::size_t>(i));
    if (counts[i] >= max_count) {
      error = path + ": a section is too long";
      return std::nullopt;
    }
    doubles += counts[i] * (i % 2 == 0 ? 2 : 3);  // exp: x and value; sincos: x, sin, cos
  }
  if (bytes.size() - header_size != doubles * 8) {
    error = path + ": " + std::to_string(bytes.size()) + " bytes, not what its counts say";
    return std::nullopt;
  }
  std::size_t at = header_size;  // every read below lies within the size checked above
  MpfrValues table;
  auto read_exp = [&](ExpCases& cases, std::uint64_t count) {
    cases.x = doubles_at(bytes, at, count);
    cases.expected = doubles_at(bytes, at, count);
  };
  auto read_sincos = [&](SincosCases& cases, std::uint64_t count) {
    cases.x = doubles_at(bytes, at, count);
    cases.sine = doubles_at(bytes, at, count);
    cases.cosine = doubles_at(bytes, at, count);
  };
  read_exp(table.exp, counts[0]);
  read_sincos(table.sincos, counts[1]);
  read_exp(table.accurate_exp, counts[2]);
  read_sincos(table.accurate_sincos, counts[3]);
  return table;
}
