#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "analysis.h"
#include "picture.h"
#include "test_support.h"

namespace {

struct Loaded {
  std::vector<float> samples;  // all of them (only used for small counts)
  std::int32_t count;
  std::int32_t sample_rate;
  std::int32_t held_count;
};

// Loads the file, and checks that the sweep draws a defined picture of it.
Loaded load(const Bytes* file) {
  ScratchFolder folder;
  if (file != nullptr) write_file("a.wav", *file);
  const SampleBlock block = load_samples();
  Loaded loaded{{}, block.count, block.sample_rate, block.held_count};
  if (block.count <= 100000) loaded.samples.assign(block.samples, block.samples + block.count);
  std::free(block.samples);

  make_headless_picture();
  draw_spectrogram();
  EXPECT_TRUE(is_defined_picture(read_picture()));
  return loaded;
}

std::vector<float> as_floats(const Bytes& bytes) {
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

Bytes prefix(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

Bytes with_u32_at(Bytes bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>(value >> (8 * i));
  return bytes;
}

const std::vector<float> four = {0.5f, -0.25f, 1.5f, -2.0f};

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes chunks(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return riff_wave(out);
}

Bytes chunk(const char (&id)[5], const Bytes& body) {
  Bytes out;
  append_chunk(out, id, body);
  return out;
}

Bytes data_chunk(const std::vector<float>& samples) {
  Bytes body;
  append_floats(body, samples);
  return chunk("data", body);
}

Bytes fact_chunk() {
  Bytes body;
  append_u32(body, 4);
  return chunk("fact", body);
}

TEST(SampleReader, CanonicalFileIsReadInFileOrder) {
  const std::vector<float> samples = sine(440.0, 0.5, 44100, 8192);
  const Bytes file = canonical_wav(44100, samples);
  const Loaded got = load(&file);
  EXPECT_EQ(got.count, 8192);
  EXPECT_EQ(got.sample_rate, 44100);
  EXPECT_EQ(got.held_count, 8192);
  EXPECT_EQ(got.samples, samples);
}

TEST(SampleReader, LayoutsAndDamage) {
  const Bytes canonical = canonical_wav(44100, four);
  Bytes odd_size = with_u32_at(canonical, 40, 10);  // 2 samples and 2 stray bytes
  Bytes partial_sample = prefix(with_u32_at(canonical, 40, 400), 44 + 10);
  // A 6-byte format chunk has no rate; bytes 24..27 then hold "\0\0pa".
  // Chunk headers straddle the reader's 64 KiB windows many times over.
  Bytes many_chunks;
  for (int i = 0; i < 20000; ++i) append_chunk(many_chunks, "junk", Bytes(3, 0x5a));
  many_chunks = many_chunks + chunk("fmt ", float_format_body(12000, 1)) + data_chunk(four);
  const Bytes short_format = chunks(
      {chunk("fmt ", Bytes(6, 0)), chunk("pad ", Bytes(12, 0)), fact_chunk(), data_chunk(four)});

  struct Case {
    const char* name;
    Bytes file;
    bool exists;
    std::int32_t count;
    std::int32_t sample_rate;
    std::int32_t held_count;
    std::vector<float> samples;  // expected, in full
  };
  const std::vector<float> none;
  Bytes pcm16_body;
  for (std::uint16_t value : {0x1234, 0x8001, 0x7FFF, 0x0042}) append_u16(pcm16_body, value);
  Bytes pcm16_format = float_format_body(8000, 1);
  pcm16_format[0] = 1;    // integer PCM
  pcm16_format[14] = 16;  // bits per sample
  std::vector<float> padded(100, 0.0f);
  std::copy(four.begin(), four.end(), padded.begin());
  std::vector<float> partly(100, 0.0f);
  partly[0] = 0.5f;
  partly[1] = -0.25f;

  const Case cases[] = {
      {"missing file", {}, false, 0, 0, 0, none},
      {"empty file", {}, true, 0, 0, 0, none},
      {"12 bytes", prefix(canonical, 12), true, 0, 0, 0, none},
      {"30 bytes: rate only", prefix(canonical, 30), true, 0, 44100, 0, none},
      {"43 bytes: data size lacks its top byte",
       prefix(canonical, 43),
       true,
       4,
       44100,
       0,
       {0, 0, 0, 0}},
      {"data size 0", canonical_wav(48000, {}), true, 0, 48000, 0, none},
      {"data size 3", with_u32_at(canonical, 40, 3), true, 0, 44100, 0, none},
      {"rate 43", with_u32_at(canonical, 24, 43), true, 4, 43, 4, four},
      {"16-bit PCM is read as floats",
       chunks({chunk("fmt ", pcm16_format), chunk("data", pcm16_body)}), true, 2, 8000, 2,
       as_floats(pcm16_body)},
      {"stereo stays interleaved", canonical_wav(22050, four, 2), true, 4, 22050, 4, four},
      {"data size not a multiple of 4", odd_size, true, 2, 44100, 2, {0.5f, -0.25f}},
      {"data size beyond the file", with_u32_at(canonical, 40, 400), true, 100, 44100, 4, padded},
      {"a sample the file holds only partly", partial_sample, true, 100, 44100, 2, partly},
      {"rate of 2^31 or more reads negative", with_u32_at(canonical, 24, 0x80000000u), true, 4,
       INT32_MIN, 4, four},
      {"18-byte format chunk and fact",
       chunks({chunk("fmt ", float_format_body(96000, 1, 18)), fact_chunk(), data_chunk(four)}),
       true, 4, 96000, 4, four},
      {"fact and PEAK",
       chunks({chunk("fmt ", float_format_body(48000, 1)), fact_chunk(),
               chunk("PEAK", Bytes(16, 0x11)), data_chunk(four)}),
       true, 4, 48000, 4, four},
      {"LIST of odd size is padded",
       chunks({chunk("fmt ", float_format_body(32000, 1)), chunk("LIST", Bytes(7, 'x')),
               data_chunk(four)}),
       true, 4, 32000, 4, four},
      {"repeated zero-sized chunks",
       chunks({chunk("fmt ", float_format_body(16000, 1)), chunk("junk", {}), chunk("junk", {}),
               chunk("junk", {}), data_chunk(four)}),
       true, 4, 16000, 4, four},
      {"twenty thousand small chunks before the format", riff_wave(many_chunks), true, 4, 12000, 4,
       four},
      {"format chunk too short for a rate: offset 24 stays", short_format, true, 4, 0x61700000, 4,
       four},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded got = load(c.exists ? &c.file : nullptr);
    EXPECT_EQ(got.count, c.count);
    EXPECT_EQ(got.sample_rate, c.sample_rate);
    EXPECT_EQ(got.held_count, c.held_count);
    EXPECT_EQ(got.samples, c.samples);
  }
}

TEST(SampleReader, ChunkWalkThatFindsNoDataFallsBackToFixedOffsets) {
  struct Case {
    const char* name;
    Bytes file;
  };
  const Case cases[] = {
      {"chunk running past the end",
       chunks({chunk("fmt ", float_format_body(44100, 1)),
               with_u32_at(chunk("junk", Bytes(8, 0)), 4, 1000), data_chunk(four)})},
      {"no data chunk at all",
       chunks({chunk("fmt ", float_format_body(44100, 1)), chunk("LIST", Bytes(40, 0))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Loaded got = load(&c.file);
    // Offset 40 holds the second chunk's size; samples come from offset 44.
    const std::uint32_t size_at_40 = c.file[40] | c.file[41] << 8 | c.file[42] << 16 |
                                     static_cast<std::uint32_t>(c.file[43]) << 24;
    EXPECT_EQ(got.sample_rate, 44100);
    EXPECT_EQ(got.count, static_cast<std::int32_t>(size_at_40 / 4));
    EXPECT_EQ(got.held_count, std::min<std::int32_t>(
                                  got.count, static_cast<std::int32_t>((c.file.size() - 44) / 4)));
  }
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Found by the fuzzer: an 817 MB claim in a 90-byte file, which failed to
// allocate under its memory limit.
TEST(SampleReader, FuzzerFindings) {
  const Bytes claim_817_mb = {
      'R',  'I',  'F',  'F',  0x64, 0,    0,    0,    'W',  'A',  'V',  'E',  'f',  'm',
      't',  ' ',  0x10, 0,    0,    3,    0xca, 0x07, 0xaf, 0x0b, 0x94, 0x0f, 0x79, 0x13,
      0x5e, 0x17, 0x43, 0x1b, 0x28, 0x1f, 0x0d, 0x23, 0xf2, 0x26, 0xd7, 0x2a, 0xbc, 0x2e,
      0xa1, 0x30, 0x86, 0x36, 0x6b, 0x3a, 0x50, 0x3e, 0x35, 0x42, 0x1a, 0x46, 0xff, 0x49,
      0xe4, 0x4d, 0xc9, 0x51, 0xae, 0x55, 0x93, 0x59, 0x78, 0x5d, 0x5d, 0x61, 0x42, 0x65,
      0x27, 0x69, 0x0c, 0x6d, 0xf1, 0x70, 0xd6, 0x74, 0xbb, 0x78};
  // No "data" chunk: the fixed offsets hold, rate at 24 and size at 40.
  const Loaded got = load(&claim_817_mb);
  EXPECT_EQ(got.sample_rate, 0x1379'0f94);
  EXPECT_EQ(got.count, 0x30a1'2ebc / 4);
  EXPECT_EQ(got.held_count, (82 - 44) / 4);
}

// Loads "a.wav" with the address space capped at 1 GiB; exits 0 if the
// recording came out empty.
[[noreturn]] void load_with_little_memory() {
  const rlim_t one_gibibyte = rlim_t{1} << 30;
  const rlimit limit{one_gibibyte, one_gibibyte};
  setrlimit(RLIMIT_AS, &limit);
  const SampleBlock block = load_samples();
  std::exit(block.count == 0 && block.held_count == 0 && block.sample_rate == 44100 ? 0 : 1);
}

// Where memory for the samples cannot be had, the recording is empty.
TEST(SampleReader, AllocationFailureGivesAnEmptyRecording) {
  if (running_under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
  }
  ScratchFolder folder;
  write_file("a.wav", with_u32_at(canonical_wav(44100, four), 40, 0xFFFFFFFFu));
  EXPECT_EXIT(load_with_little_memory(), ::testing::ExitedWithCode(0), "");
}

TEST(SampleReader, FourGibibyteClaimDoesNotTouchMemory) {
  const Bytes file = with_u32_at(canonical_wav(44100, four), 40, 0xFFFFFFFFu);
  ScratchFolder folder;
  write_file("a.wav", file);
  const long before = resident_kib();
  const SampleBlock block = load_samples();
  const long after = resident_kib();
  EXPECT_EQ(block.count, 0x3FFFFFFF);
  EXPECT_EQ(block.held_count, 4);
  EXPECT_EQ(block.samples[3], -2.0f);
  EXPECT_EQ(block.samples[0x3FFFFFFE], 0.0f);
  EXPECT_LT(after - before, 64 * 1024) << "resident memory grew by " << (after - before) << " KiB";
  std::free(block.samples);
}

}  // namespace
