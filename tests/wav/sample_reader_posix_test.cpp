// The reader's cases that need POSIX: special files, a file shrinking while
// open, sparse multi-gigabyte files and the bytes the process read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis.h"
#include "picture.h"
#include "test_support.h"

namespace {

// A FIFO without a writer would block a plain open; a device is no
// recording either (a directory: the portable tests).
TEST(SampleReaderPosix, OnlyARegularFileIsRead) {
  struct Kind {
    const char* name;
    void (*make)();
  };
  const Kind kinds[] = {
      {"FIFO", [] { ASSERT_EQ(mkfifo("a.wav", 0600), 0); }},
      {"character device", [] { ASSERT_EQ(symlink("/dev/zero", "a.wav"), 0); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    ScratchFolder folder;
    kind.make();
    expect_empty_recording_and_white_picture();
  }
}

long long bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(6));
  }
  return -1;
}

// 40 000 chunks of 100 KB before the data, in a sparse 4 GB file: the walk
// reads their headers, not their bodies.
TEST(SampleReaderPosix, ChunkWalkSkipsLargeBodies) {
  ScratchFolder folder;
  const int chunk_count = 40000;
  const std::uint32_t body_size = 100000;
  {
    std::ofstream file("a.wav", std::ios::binary);
    const Bytes head = prefix(riff_wave(chunk("fmt ", float_format_body(8000, 1))), 36);
    file.write(reinterpret_cast<const char*>(head.data()),
               static_cast<std::streamsize>(head.size()));
    for (int i = 0; i < chunk_count; ++i) {
      Bytes header;
      append_id(header, "junk");
      append_u32(header, body_size);
      file.write(reinterpret_cast<const char*>(header.data()), 8);
      file.seekp(body_size, std::ios::cur);
    }
    const Bytes data = chunk("data", floats(four));
    file.write(reinterpret_cast<const char*>(data.data()),
               static_cast<std::streamsize>(data.size()));
  }
  const long long before = bytes_read_so_far();
  const Loaded got = load_all();
  const long long read = bytes_read_so_far() - before;
  EXPECT_EQ(got.frame_count, 4);
  EXPECT_EQ(got.samples, four);
  EXPECT_LT(read, 64 * chunk_count + (1 << 20)) << read << " bytes read";
}

// A gigabyte of zeros (sparse) is a chain of empty chunks 8 bytes apart:
// the walk gives up after a bounded number of them and the fixed offsets
// hold (data size 0 there).
TEST(SampleReaderPosix, ChunkWalkOverZerosIsBounded) {
  ScratchFolder folder;
  { std::ofstream("a.wav", std::ios::binary).put(0); }
  ASSERT_EQ(truncate("a.wav", off_t{1} << 30), 0);
  const long long before = bytes_read_so_far();
  const Loaded got = load_all();
  const long long read = bytes_read_so_far() - before;
  EXPECT_EQ(got.frame_count, 0);
  EXPECT_EQ(got.sample_rate, 0);
  EXPECT_LT(read, 4 << 20) << read << " bytes read";
}

// A sparse IMA ADPCM recording of more than 2^31 frames with one block of
// sound at the middle: only the blocks covering the stretch are read, and a
// frame position finds its block by division.
TEST(SampleReaderPosix, LongAdpcmRecordingReadsOnlyTheStretchBlocks) {
  ScratchFolder folder;
  constexpr std::uint16_t block_align = 1024;
  constexpr std::int64_t frames_per_block = 2041;  // 1 + 2 * (1024 - 4)
  constexpr std::uint64_t blocks = 1100000;
  const Bytes head = riff_wave(chunk("fmt ", ima_adpcm_format_body(1, 44100, block_align, 2041)) +
                               with_u32_at(chunk("data", {}), 4, blocks * block_align));
  const std::int64_t frames = static_cast<std::int64_t>(blocks) * frames_per_block;
  const std::int64_t middle_block = (frames / 2) / frames_per_block;
  Bytes loud(block_align, 0x77);  // every nibble +7: a steep ramp to full scale
  loud[0] = loud[1] = loud[2] = loud[3] = 0;
  {
    std::ofstream file("a.wav", std::ios::binary);
    file.write(reinterpret_cast<const char*>(head.data()),
               static_cast<std::streamsize>(head.size()));
    file.seekp(static_cast<std::streamoff>(head.size() + middle_block * block_align));
    file.write(reinterpret_cast<const char*>(loud.data()), block_align);
  }
  ASSERT_EQ(truncate("a.wav", static_cast<off_t>(head.size() + blocks * block_align)), 0);

  Recording recording = open_recording();
  EXPECT_EQ(recording.frame_count, frames);
  const SampleBlock around =
      load_samples(recording, middle_block * frames_per_block - 1, frames_per_block + 2);
  close_recording(recording);
  ASSERT_EQ(around.size(), std::size_t{frames_per_block + 2});
  EXPECT_EQ(around.front(), 0.0f);
  EXPECT_EQ(around[1], 0.0f);  // the block's first sample is its header's
  EXPECT_GT(around[100], 0.5f);
  EXPECT_EQ(around.back(), 0.0f);

  make_headless_picture();
  const long long before = bytes_read_so_far();
  draw_spectrogram();
  const long long read = bytes_read_so_far() - before;
  EXPECT_TRUE(is_defined_picture(read_picture()));
  EXPECT_LT(read, 64 * 1024) << read << " bytes read";
}

// All of a stereo recording of more than 2^31 frames, asked for at once: on
// a 32-bit target 2^32 floats and more, whose count wraps in a size_t to a
// small one. Refused before a byte is read or written, not read into a
// buffer too small.
TEST(SampleReaderPosix, MoreSamplesThanMemoryCanIndexAreRefused) {
  if (sizeof(std::size_t) > 4) GTEST_SKIP() << "a 64-bit target can index these samples";
  ScratchFolder folder;
  constexpr std::uint16_t block_align = 1024;
  constexpr std::uint64_t blocks = 2200000;  // 1017 frames each
  const Bytes head = riff_wave(chunk("fmt ", ima_adpcm_format_body(2, 44100, block_align, 1017)) +
                               with_u32_at(chunk("data", {}), 4, blocks * block_align));
  {
    std::ofstream file("a.wav", std::ios::binary);
    file.write(reinterpret_cast<const char*>(head.data()),
               static_cast<std::streamsize>(head.size()));
  }
  ASSERT_EQ(truncate("a.wav", static_cast<off_t>(head.size() + blocks * block_align)), 0);
  Recording recording = open_recording();
  ASSERT_GT(recording.frame_count, std::int64_t{1} << 31);
  EXPECT_THROW(load_samples(recording, 0, recording.frame_count), std::length_error);
  EXPECT_THROW(load_mono_frames(recording, 0, recording.frame_count), std::length_error);
  close_recording(recording);
}

}  // namespace
