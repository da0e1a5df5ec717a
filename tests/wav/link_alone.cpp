// Linked with the reader alone (CMake target wav_reader), so that the
// reader depending on anything else in analysis/ fails to link here.
#include <cstdio>

#include "recording.h"

int main() {
  // Run in a folder without "a.wav": a recording of no frames.
  Recording recording = open_recording();
  const bool right = recording.frame_count == 0 && load_samples(recording, 0, 4).empty();
  close_recording(recording);
  std::puts(right ? "the reader alone: linked and right" : "the reader alone: frames from nowhere");
  return right ? 0 : 1;
}
